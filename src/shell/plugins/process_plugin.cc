// The process-restart module (used after an update). Registered in its
// place; restarting arrives with the updater.
#include "shell/plugins/plugin.h"

namespace vorlane::shell {

Plugin process_plugin() {
  return Plugin{"process", "process", {}, "process restart is not available yet", nullptr};
}

}  // namespace vorlane::shell
