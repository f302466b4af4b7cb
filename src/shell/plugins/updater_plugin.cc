// The self-update module. Registered in its place so the page's update
// check gets a clear answer; the update work itself arrives with its own
// issue.
#include "shell/plugins/plugin.h"

namespace vorlane::shell {

Plugin updater_plugin() {
  return Plugin{"updater", "updater", {}, "the updater is not available yet", nullptr};
}

}  // namespace vorlane::shell
