// The session commands: the page's snapshot in and out of session-v1.json.
#include "core/command_bodies.h"
#include "session/session_file.h"

namespace vorlane::commands {

Reply load_session_backup(CommandContext& context, const Args&) {
  return session::load_session(context.paths);
}

Reply save_session_backup(CommandContext& context, const Args& args) {
  const Json snapshot = args.value("snapshot");
  auto saved = session::save_session(context.paths, snapshot);
  if (!saved) return std::move(saved).take_error();
  return Json(nullptr);
}

}  // namespace vorlane::commands
