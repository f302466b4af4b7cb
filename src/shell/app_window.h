// One window of the program: a GtkWindow holding one WebKitWebView whose
// page talks to the shell through its own user content manager, so every
// message is known to come from this window.
//
// Owns the window's page-facing behaviour: the bridge and plugin scripts,
// navigation policy, script dialogs, permission requests, the close flow
// ("window:close-requested" while the page listens for it), the window
// events sent to the page, the drag region and, for windows without a
// native frame, resizing from the edges. Main thread only.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "shell/gobject_ptr.h"
#include "shell/logic/bridge_texts.h"
#include "shell/logic/page_token.h"
#include "shell/window_options.h"

namespace vorlane::shell {

class FileDrop;
class Shell;

inline void free_user_script(WebKitUserScript* script) { webkit_user_script_unref(script); }
using UserScriptPtr = GUnique<WebKitUserScript, free_user_script>;

class AppWindow {
 public:
  // Builds the window and its web view without showing or loading them.
  AppWindow(Shell& shell, WindowOptions options);
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  const std::string& label() const { return options_.label; }
  GtkWindow* window() const { return window_.get(); }
  WebKitWebView* web_view() const { return web_view_.get(); }
  // False once the window has begun to be destroyed.
  bool alive() const { return alive_; }
  // The long strings of the page's calls and replies under way; emptied
  // when another page commits.
  const std::shared_ptr<PageTexts>& texts() const { return texts_; }

  // Starts loading the page and shows the window.
  void load_and_show();

  // Runs window.__VORLANE__.__emit(event, payload) in the page.
  void emit(std::string_view event, const Json& payload);
  // Runs window.__VORLANE__.__channel(id, message) in the page.
  void deliver_channel(std::uint64_t id, const Json& message);

  // Records that the page (un)subscribed to `event`; reset on every load.
  void set_listening(const std::string& event, bool listening);
  bool listens(const std::string& event) const { return listened_.count(event) != 0; }

  // The close button's path: while the page listens for
  // "window:close-requested" it gets that event and decides; otherwise the
  // window is destroyed.
  void request_close();
  // Destroys the window without asking the page.
  void destroy();

  void minimize();
  void toggle_maximize();
  bool is_maximized() const;
  bool is_fullscreen() const { return fullscreen_; }
  void set_fullscreen(bool fullscreen);
  void set_title(const std::string& title);
  // Starts a window move from the primary-button press the page just
  // received; does nothing when that button is no longer held.
  void start_dragging();
  int scale_factor() const;
  // Unminimizes, shows and focuses the window.
  void raise();

 private:
  struct PointerPress {
    bool held = false;
    int button = 0;
    double x_root = 0;
    double y_root = 0;
    std::uint32_t time = 0;
  };

  void build_content_manager();
  // Puts the bridge script carrying `page_token` in place of the previous
  // one, for the next document of the top frame.
  void install_bridge_script(std::string_view page_token);
  // The command message inside `text` when `text` carries the token of
  // this window's page; nothing for a message from any other frame.
  std::optional<std::string_view> message_from_page(std::string_view text) const;
  void build_web_view();
  // Gives a dark window its dark frame variant where the display has one.
  void apply_frame_variant();
  void connect_signals();
  GdkWindowEdge edge_at(double x, double y, bool& on_edge) const;
  // Hides the page's native tooltip (an element's title), if one shows.
  void dismiss_tooltip();
  bool edge_resizing_active() const;

  static gboolean on_script_message(WebKitUserContentManager*, JSCValue* value,
                                    WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_probe_message(WebKitUserContentManager*, JSCValue* value,
                                   WebKitScriptMessageReply* reply, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                        gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_view_close(WebKitWebView*, gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer self);
  static gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean on_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard_mode,
                                   GtkTooltip* tooltip, gpointer self);
  static void on_size_allocate(GtkWidget*, GdkRectangle* allocation, gpointer self);

  Shell& shell_;
  WindowOptions options_;
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitUserContentManager> content_manager_;
  UserScriptPtr bridge_script_;
  PageTokens page_tokens_;
  std::shared_ptr<PageTexts> texts_ = std::make_shared<PageTexts>();
  GObjectPtr<WebKitWebView> web_view_;
  std::vector<SignalConnection> connections_;
  // Files dragged in from other applications (the main window only).
  std::unique_ptr<FileDrop> file_drop_;
  std::set<std::string> listened_;
  PointerPress press_;
  bool alive_ = true;
  bool fullscreen_ = false;
  bool maximized_ = false;
  bool edge_cursor_set_ = false;
  int last_width_ = -1;
  int last_height_ = -1;
  gint64 last_crash_reload_ = 0;
};

}  // namespace vorlane::shell
