// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply watch_file(CommandContext&, const Args& args) {
  (void)args.string_list("paths");
  return make_error("watch_file is not available yet");
}

Reply unwatch_file(CommandContext&, const Args&) {
  return make_error("unwatch_file is not available yet");
}

Reply watch_dirs(CommandContext&, const Args& args) {
  (void)args.string_list("paths");
  return make_error("watch_dirs is not available yet");
}

Reply unwatch_dir(CommandContext&, const Args&) {
  return make_error("unwatch_dir is not available yet");
}

}  // namespace vorlane::commands
