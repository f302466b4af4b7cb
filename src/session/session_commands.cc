// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply load_session_backup(CommandContext&, const Args&) {
  return make_error("load_session_backup is not available yet");
}

Reply save_session_backup(CommandContext&, const Args& args) {
  (void)args.value("snapshot");
  return make_error("save_session_backup is not available yet");
}

}  // namespace vorlane::commands
