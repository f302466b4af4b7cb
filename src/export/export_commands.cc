// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply export_pdf(CommandContext&, const Args& args) {
  (void)args.string("path");
  (void)args.string("html");
  return make_error("export_pdf is not available yet");
}

}  // namespace vorlane::commands
