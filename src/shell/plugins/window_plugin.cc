// plugin:window — operations on the calling window. The page knows no
// label of its own here: every command acts on the window whose web view
// sent it.
#include "shell/app_window.h"
#include "shell/logic/window_title.h"
#include "shell/main_thread.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

void done(PluginCall& call) { call.reply->answer(Json(nullptr)); }

void minimize(PluginCall& call) {
  call.window.minimize();
  done(call);
}

void toggle_maximize(PluginCall& call) {
  call.window.toggle_maximize();
  done(call);
}

// Closing runs after the current message is handled, never inside the web
// view's own signal; the answer is queued first, so it is sent while the
// page still exists.
void close(PluginCall& call) {
  done(call);
  post_to_main([&shell = call.shell, label = call.label] {
    if (AppWindow* window = shell.windows().find(label); window != nullptr && window->alive())
      window->request_close();
  });
}

void destroy(PluginCall& call) {
  done(call);
  post_to_main([&shell = call.shell, label = call.label] {
    if (AppWindow* window = shell.windows().find(label); window != nullptr && window->alive())
      window->destroy();
  });
}

void is_maximized(PluginCall& call) { call.reply->answer(Json(call.window.is_maximized())); }

void is_fullscreen(PluginCall& call) { call.reply->answer(Json(call.window.is_fullscreen())); }

void set_fullscreen(PluginCall& call) {
  call.window.set_fullscreen(call.args.boolean("value"));
  done(call);
}

void set_title(PluginCall& call) {
  call.window.set_title(native_window_title(call.args.string("value")));
  done(call);
}

void start_dragging(PluginCall& call) {
  call.window.start_dragging();
  done(call);
}

void scale_factor(PluginCall& call) {
  call.reply->answer(Json(static_cast<double>(call.window.scale_factor())));
}

}  // namespace

Plugin window_commands() {
  return Plugin{"window",
                "window",
                {
                    {"minimize", &minimize},
                    {"toggle_maximize", &toggle_maximize},
                    {"internal_toggle_maximize", &toggle_maximize},
                    {"close", &close},
                    {"destroy", &destroy},
                    {"is_maximized", &is_maximized},
                    {"is_fullscreen", &is_fullscreen},
                    {"set_fullscreen", &set_fullscreen},
                    {"set_title", &set_title},
                    {"start_dragging", &start_dragging},
                    {"scale_factor", &scale_factor},
                },
                "",
                nullptr};
}

}  // namespace vorlane::shell
