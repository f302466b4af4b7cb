// The start-at-login module (application name "Vorlane", no extra launch
// arguments). Registered in its place; the autostart entry arrives with its
// own issue.
#include "shell/plugins/plugin.h"

namespace vorlane::shell {

Plugin autostart_plugin() {
  return Plugin{"autostart", "autostart", {}, "start at login is not available yet", nullptr};
}

}  // namespace vorlane::shell
