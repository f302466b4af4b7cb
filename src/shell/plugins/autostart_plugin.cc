// plugin:autostart — start at login through the XDG autostart entry
// (settings/autostart.h) in the user's configuration folder, starting the
// executable read at start-up with no file argument. `enable` and
// `disable` answer null, `is_enabled` a boolean; failures answer the file
// system's text.
#include <glib.h>

#include "settings/autostart.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

std::string config_home() { return g_get_user_config_dir(); }

void answer_status(const ReplySinkPtr& reply, const Status& status) {
  if (status.ok())
    reply->answer(Json(nullptr));
  else
    reply->answer(make_error(status.error()));
}

void enable(PluginCall& call) {
  const std::string executable = call.shell.paths().executable;
  if (executable.empty()) {
    call.reply->answer(make_error("the program's own path is not known"));
    return;
  }
  answer_status(call.reply, settings::enable_autostart(config_home(), executable));
}

void disable(PluginCall& call) {
  answer_status(call.reply, settings::disable_autostart(config_home()));
}

void is_enabled(PluginCall& call) {
  auto enabled = settings::autostart_enabled(config_home());
  if (enabled)
    call.reply->answer(Json(*enabled));
  else
    call.reply->answer(make_error(enabled.error()));
}

}  // namespace

Plugin autostart_plugin() {
  return Plugin{"autostart",
                "autostart",
                {{"enable", &enable}, {"disable", &disable}, {"is_enabled", &is_enabled}},
                "",
                nullptr};
}

}  // namespace vorlane::shell
