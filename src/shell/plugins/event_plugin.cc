// plugin:event — the page announces which events it listens for, so the
// shell knows, for one, whether a close request must wait for the page, and
// hands over the events it held until the page listened.
#include "shell/app_window.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

void listen(PluginCall& call) {
  const std::string event = call.args.string("event");
  call.window.set_listening(event, true);
  // The page registered its handler before announcing it, so an event held
  // for it arrives whether it comes before this reply or after.
  call.shell.on_page_listens(call.window, event);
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
