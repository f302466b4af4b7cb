// The watch commands: decode the page's list and hand it to the watchers.
#include "base/reply.h"
#include "core/command_bodies.h"
#include "watch/watching.h"

namespace vorlane::commands {

Reply watch_file(CommandContext& context, const Args& args) {
  auto paths = args.string_list("paths");
  return null_or_error(watch::watch_files(context.state, context.shell, paths));
}

Reply unwatch_file(CommandContext& context, const Args&) {
  watch::unwatch_files(context.state);
  return Json(nullptr);
}

Reply watch_dirs(CommandContext& context, const Args& args) {
  auto paths = args.string_list("paths");
  return null_or_error(watch::watch_folders(context.state, context.shell, paths));
}

Reply unwatch_dir(CommandContext& context, const Args&) {
  watch::unwatch_folders(context.state);
  return Json(nullptr);
}

}  // namespace vorlane::commands
