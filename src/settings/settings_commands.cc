// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply load_app_settings(CommandContext&, const Args&) {
  return make_error("load_app_settings is not available yet");
}

Reply save_app_settings(CommandContext&, const Args& args) {
  (void)args.value("settings");
  return make_error("save_app_settings is not available yet");
}

Reply supports_in_app_update(CommandContext&, const Args&) {
  return make_error("supports_in_app_update is not available yet");
}

Reply configure_markdown_default_app(CommandContext&, const Args&) {
  return make_error("configure_markdown_default_app is not available yet");
}

}  // namespace vorlane::commands
