// The settings commands: the settings file, whether the program updates
// itself, and the default application for Markdown files.
#include "core/command_bodies.h"
#include "settings/default_app.h"
#include "settings/settings_file.h"
#include "update/install_support.h"

namespace vorlane::commands {

Reply load_app_settings(CommandContext& context, const Args&) {
  return settings::load_settings(context.paths);
}

Reply save_app_settings(CommandContext& context, const Args& args) {
  const Json value = args.value("settings");
  auto saved = settings::save_settings(context.paths, value);
  if (!saved) return std::move(saved).take_error();
  return Json(nullptr);
}

// Only the user's own executable in a folder the user may write updates
// itself; a packaged install is left to its package manager.
Reply supports_in_app_update(CommandContext& context, const Args&) {
  return Json(update::can_update_in_place(context.paths.executable));
}

Reply configure_markdown_default_app(CommandContext&, const Args&) {
  auto reply = settings::configure_markdown_default_app();
  if (!reply) return std::move(reply).take_error();
  return Json(*reply);
}

}  // namespace vorlane::commands
