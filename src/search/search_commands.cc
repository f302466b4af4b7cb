// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply search_regex(CommandContext&, const Args& args) {
  (void)args.string("name");
  (void)args.string("text");
  (void)args.string("query");
  (void)args.boolean("filenameOnly");
  return make_error("search_regex is not available yet");
}

}  // namespace vorlane::commands
