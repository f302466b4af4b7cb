// The one place that knows which WebKitGTK and GTK versions the shell runs
// on. Debian 12 started with WebKitGTK 2.40 and now ships 2.50 through its
// security updates; everything the shell calls exists since 2.40 (script
// message replies, evaluate_javascript), so older releases are refused at
// build time instead of failing at run time with a page that never answers.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string_view>

#if !WEBKIT_CHECK_VERSION(2, 40, 0)
#error "Vorlane needs WebKitGTK 2.40 or later (script message replies)"
#endif

namespace vorlane::shell::compat {

// Runs `script` in the page's main world and ignores its result; the page
// side reports its own failures. No callback, so a page that goes away
// while the script is queued costs nothing.
inline void run_script(WebKitWebView* view, std::string_view script) {
  webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

// Registers the script message handler `name` whose messages expect a
// reply (promise-returning postMessage) in the page's main world.
inline bool register_reply_handler(WebKitUserContentManager* manager, const char* name) {
  return webkit_user_content_manager_register_script_message_handler_with_reply(manager, name,
                                                                                nullptr);
}

// The signal that carries those messages, with the reply object.
inline constexpr const char* kReplyMessageSignal = "script-message-with-reply-received";

// Whether `request` asks for clipboard access (WebKitGTK 2.42 and later;
// older releases never ask).
inline bool is_clipboard_permission(WebKitPermissionRequest* request) {
#if WEBKIT_CHECK_VERSION(2, 42, 0)
  return WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request);
#else
  (void)request;
  return false;
#endif
}

}  // namespace vorlane::shell::compat
