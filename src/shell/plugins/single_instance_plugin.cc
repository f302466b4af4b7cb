// The single-instance module. The work is GtkApplication's: the application
// id "com.vorlane.desktop" is claimed on the session bus, and a later
// launch hands its arguments and working directory to the running instance
// (Shell::on_command_line) and exits 0. The module has no commands and
// adds nothing to the pages.
#include "shell/plugins/plugin.h"

namespace vorlane::shell {

Plugin single_instance_plugin() { return Plugin{"single-instance", "", {}, "", nullptr}; }

}  // namespace vorlane::shell
