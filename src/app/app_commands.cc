// Body of the command that belongs to the dispatcher itself.
#include "app/startup_file.h"
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply get_startup_file(CommandContext& context, const Args&) {
  auto path = take_startup_file(context.state);
  return path ? Json(*path) : Json(nullptr);
}

}  // namespace vorlane::commands
