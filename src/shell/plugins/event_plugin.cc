// plugin:event — the page announces which events it listens for, so the
// shell knows, for one, whether a close request must wait for the page.
#include "shell/app_window.h"
#include "shell/plugins/plugin.h"

namespace vorlane::shell {
namespace {

void listen(PluginCall& call) {
  call.window.set_listening(call.args.string("event"), true);
  call.reply->answer(Json(nullptr));
}

void unlisten(PluginCall& call) {
  call.window.set_listening(call.args.string("event"), false);
  call.reply->answer(Json(nullptr));
}

}  // namespace

Plugin event_commands() {
  return Plugin{"event", "event", {{"listen", &listen}, {"unlisten", &unlisten}}, "", nullptr};
}

}  // namespace vorlane::shell
