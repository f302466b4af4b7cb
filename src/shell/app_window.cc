#include "shell/app_window.h"

#include <jsc/jsc.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "config/app_config.h"
#include "shell/bridge_script.h"
#include "shell/compat.h"
#include "shell/file_drop.h"
#include "shell/frame_variant.h"
#include "shell/logic/bridge_message.h"
#include "shell/logic/page_token.h"
#include "shell/logic/url_rules.h"
#include "shell/reply_sink.h"
#include "shell/script_message.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

// Width of the band along the edges of a frameless window that resizes it,
// in logical pixels.
constexpr int kResizeBand = 5;

// A crashed page is reloaded, but not more often than this, so a page that
// crashes at once does not spin.
constexpr gint64 kCrashReloadInterval = 5 * G_USEC_PER_SEC;

// Adds `source` for the top frame only, at document start; returns the
// script, which stays in `content` until removed.
UserScriptPtr add_script(WebKitUserContentManager* content, std::string_view source) {
  const std::string text(source);
  UserScriptPtr script(webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                              WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                              nullptr));
  webkit_user_content_manager_add_script(content, script.get());
  return script;
}

const char* cursor_name(GdkWindowEdge edge) {
  switch (edge) {
    case GDK_WINDOW_EDGE_NORTH_WEST:
      return "nw-resize";
    case GDK_WINDOW_EDGE_NORTH:
      return "n-resize";
    case GDK_WINDOW_EDGE_NORTH_EAST:
      return "ne-resize";
    case GDK_WINDOW_EDGE_WEST:
      return "w-resize";
    case GDK_WINDOW_EDGE_EAST:
      return "e-resize";
    case GDK_WINDOW_EDGE_SOUTH_WEST:
      return "sw-resize";
    case GDK_WINDOW_EDGE_SOUTH:
      return "s-resize";
    case GDK_WINDOW_EDGE_SOUTH_EAST:
      return "se-resize";
  }
  return "default";
}

}  // namespace

AppWindow::AppWindow(Shell& shell, WindowOptions options)
    : shell_(shell), options_(std::move(options)) {
  // GTK owns new toplevels; this reference keeps the object valid until
  // the AppWindow goes, also after GTK has destroyed the window.
  window_ = GObjectPtr<GtkWindow>::ref(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL)));
  GtkWindow* window = window_.get();
  gtk_window_set_application(window, shell_.application());
  gtk_window_set_title(window, options_.title.c_str());
  gtk_window_set_default_size(window, options_.width, options_.height);
  if (options_.min_width > 0 || options_.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = options_.min_width;
    hints.min_height = options_.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (options_.centered) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  gtk_window_set_decorated(window, options_.decorated);

  build_content_manager();
  build_web_view();
  if (options_.label == config::kMainWindow.label) shell_.on_startup_mark("shell:web-view-created");
  for (const Plugin& plugin : shell_.plugins())
    if (plugin.attach != nullptr) plugin.attach(shell_, *this, content_manager_.get());
  connect_signals();
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(web_view_.get()));
}

AppWindow::~AppWindow() {
  // Handlers go first, so nothing reaches this object while the views are
  // released.
  file_drop_.reset();
  connections_.clear();
  if (alive_ && window_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void AppWindow::build_content_manager() {
  content_manager_ = GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitUserContentManager* content = content_manager_.get();
  install_bridge_script(page_tokens_.begin_load());
  add_script(content, drag_region_script());
  // One content manager per window: its message signal tells which window
  // sent a message, which is where the caller's label comes from.
  compat::register_reply_handler(content, "vorlane");
  connections_.push_back(
      connect_signal(content, (std::string(compat::kReplyMessageSignal) + "::vorlane").c_str(),
                     &AppWindow::on_script_message, this));
  if (shell_.options().startup_probe && options_.label == config::kMainWindow.label) {
    compat::register_reply_handler(content, "vorlaneProbe");
    connections_.push_back(connect_signal(
        content, (std::string(compat::kReplyMessageSignal) + "::vorlaneProbe").c_str(),
        &AppWindow::on_probe_message, this));
    add_script(content, startup_probe_script(shell_.options().startup_probe_hold_ms));
  }
}

void AppWindow::install_bridge_script(std::string_view page_token) {
  WebKitUserContentManager* content = content_manager_.get();
  // Scripts run in the order they were added; the other scripts look the
  // bridge up only when they need it, so it may be the last one.
  if (bridge_script_) webkit_user_content_manager_remove_script(content, bridge_script_.get());
  const bool composited = webkit_settings_get_hardware_acceleration_policy(shell_.web_settings()) !=
                          WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER;
  bridge_script_ = add_script(
      content, bridge_script(page_token, composited, shell_.options().bridge_piece_length));
}

std::optional<std::string_view> AppWindow::message_from_page(std::string_view text) const {
  return page_tokens_.message_body(text);
}

void AppWindow::build_web_view() {
  WebKitWebContext* context = shell_.web_context();
  if (options_.label == config::kMainWindow.label)
    shell_.on_startup_mark("shell:web-context-created");
  // In automation runs every view is created controllable, so a WebDriver
  // client can drive it; the property cannot be set later.
  GtkWidget* view = GTK_WIDGET(g_object_new(
      WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content_manager_.get(),
      "settings", options_.web_settings != nullptr ? options_.web_settings : shell_.web_settings(),
      "is-controlled-by-automation", shell_.options().automation ? TRUE : FALSE, nullptr));
  web_view_ = GObjectPtr<WebKitWebView>::ref_sink(WEBKIT_WEB_VIEW(view));
  if (options_.dark) {
    // Otherwise the view shows white until the dark page's first frame.
    GdkRGBA background{};
    if (gdk_rgba_parse(&background, std::string(config::kDarkPageBackground).c_str()))
      webkit_web_view_set_background_color(web_view_.get(), &background);
  }
}

void AppWindow::apply_frame_variant() {
  if (options_.dark) request_dark_frame(window_.get());
}

void AppWindow::connect_signals() {
  gpointer view = web_view_.get();
  gpointer window = window_.get();
  connections_.push_back(connect_signal(view, "decide-policy", &AppWindow::on_decide_policy, this));
  connections_.push_back(connect_signal(view, "create", &AppWindow::on_create, this));
  connections_.push_back(
      connect_signal(view, "permission-request", &AppWindow::on_permission_request, this));
  connections_.push_back(connect_signal(view, "load-changed", &AppWindow::on_load_changed, this));
  connections_.push_back(connect_signal(view, "close", &AppWindow::on_view_close, this));
  connections_.push_back(
      connect_signal(view, "web-process-terminated", &AppWindow::on_web_process_terminated, this));
  // Before WebKit's own handlers: a press on the resize band must not reach
  // the page.
  connections_.push_back(
      connect_signal(view, "button-press-event", &AppWindow::on_button_press, this));
  connections_.push_back(
      connect_signal(view, "button-release-event", &AppWindow::on_button_release, this));
  connections_.push_back(connect_signal(view, "motion-notify-event", &AppWindow::on_motion, this));
  connections_.push_back(connect_signal(view, "query-tooltip", &AppWindow::on_query_tooltip, this));
  connections_.push_back(connect_signal(window, "delete-event", &AppWindow::on_delete_event, this));
  connections_.push_back(connect_signal(window, "destroy", &AppWindow::on_destroy, this));
  connections_.push_back(
      connect_signal(window, "window-state-event", &AppWindow::on_window_state, this));
  connections_.push_back(
      connect_signal(window, "size-allocate", &AppWindow::on_size_allocate, this, true));
  if (options_.label == config::kMainWindow.label) file_drop_ = std::make_unique<FileDrop>(*this);
}

void AppWindow::load_and_show() {
  const std::string uri = std::string(config::kPageOrigin) + "/" + options_.page;
  // Loading first lets the web process start while the window maps.
  webkit_web_view_load_uri(web_view_.get(), uri.c_str());
  apply_frame_variant();
  gtk_widget_show_all(GTK_WIDGET(window_.get()));
}

void AppWindow::emit(std::string_view event, const Json& payload) {
  if (!alive_) return;
  const std::string script = "window.__VORLANE__&&window.__VORLANE__.__emit(" +
                             to_script_literal(Json(std::string(event))) + "," +
                             to_script_literal(payload) + ")";
  compat::run_script(web_view_.get(), script);
}

void AppWindow::deliver_channel(std::uint64_t id, const Json& message) {
  if (!alive_) return;
  const std::string script = "window.__VORLANE__&&window.__VORLANE__.__channel(" +
                             std::to_string(id) + "," + to_script_literal(message) + ")";
  compat::run_script(web_view_.get(), script);
}

void AppWindow::set_listening(const std::string& event, bool listening) {
  if (listening)
    listened_.insert(event);
  else
    listened_.erase(event);
}

void AppWindow::request_close() {
  if (!alive_) return;
  if (listens("window:close-requested")) {
    emit("window:close-requested", Json(nullptr));
    return;
  }
  destroy();
}

void AppWindow::destroy() {
  if (alive_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
}

void AppWindow::minimize() { gtk_window_iconify(window_.get()); }

void AppWindow::toggle_maximize() {
  if (is_maximized())
    gtk_window_unmaximize(window_.get());
  else
    gtk_window_maximize(window_.get());
}

bool AppWindow::is_maximized() const { return gtk_window_is_maximized(window_.get()); }

void AppWindow::set_fullscreen(bool fullscreen) {
  if (fullscreen)
    gtk_window_fullscreen(window_.get());
  else
    gtk_window_unfullscreen(window_.get());
}

void AppWindow::set_title(const std::string& title) {
  gtk_window_set_title(window_.get(), title.c_str());
}

void AppWindow::start_dragging() {
  if (!press_.held) return;
  press_.held = false;  // the window manager takes the release
  gtk_window_begin_move_drag(window_.get(), press_.button, static_cast<gint>(press_.x_root),
                             static_cast<gint>(press_.y_root), press_.time);
}

int AppWindow::scale_factor() const {
  return gtk_widget_get_scale_factor(GTK_WIDGET(window_.get()));
}

void AppWindow::raise() {
  // Each request stands alone; none reports failure.
  gtk_window_deiconify(window_.get());
  gtk_widget_show(GTK_WIDGET(window_.get()));
  gtk_window_present(window_.get());
}

void AppWindow::dismiss_tooltip() {
  // WebKit shows an element's title as the web view's GTK tooltip and
  // changes it only when the pointer moves onto another element, so after
  // the window changed size under a still pointer the old one ("Maximize")
  // stayed on screen. A query while the view has no tooltip hides it; WebKit
  // turns tooltips on again with the next element's title (leaving the
  // window counts as one, so a title shows again on the way back).
  GtkWidget* view = GTK_WIDGET(web_view_.get());
  gtk_widget_set_has_tooltip(view, FALSE);
  gtk_widget_trigger_tooltip_query(view);
}

gboolean AppWindow::on_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard_mode,
                                     GtkTooltip* tooltip, gpointer) {
  // An element's title is the tooltip of the whole element, but WebKit
  // gives GTK the box of the innermost element under the pointer as the
  // tooltip's area, and GTK hides the tooltip, without asking again, once
  // the pointer leaves that area. WebKit asks GTK again only when the title
  // under the pointer changes, so a pointer that moved in one step onto
  // another part of the same element (a tree row's name to its arrow, back
  // from a context menu) found no tooltip until it moved once more. Without
  // an area GTK keeps the tooltip for as long as the title stays the same.
  // WebKit's own answer comes first; a tooltip answered here ends the
  // signal, so WebKit's handler does not run a second time.
  const gboolean shown =
      GTK_WIDGET_GET_CLASS(view)->query_tooltip(view, x, y, keyboard_mode, tooltip);
  if (shown) gtk_tooltip_set_tip_area(tooltip, nullptr);
  return shown;
}

bool AppWindow::edge_resizing_active() const {
  return !options_.decorated && !maximized_ && !fullscreen_ &&
         gtk_window_get_resizable(window_.get());
}

GdkWindowEdge AppWindow::edge_at(double x, double y, bool& on_edge) const {
  const int width = gtk_widget_get_allocated_width(GTK_WIDGET(web_view_.get()));
  const int height = gtk_widget_get_allocated_height(GTK_WIDGET(web_view_.get()));
  const bool left = x < kResizeBand;
  const bool right = x >= width - kResizeBand;
  const bool top = y < kResizeBand;
  const bool bottom = y >= height - kResizeBand;
  on_edge = left || right || top || bottom;
  if (top && left) return GDK_WINDOW_EDGE_NORTH_WEST;
  if (top && right) return GDK_WINDOW_EDGE_NORTH_EAST;
  if (bottom && left) return GDK_WINDOW_EDGE_SOUTH_WEST;
  if (bottom && right) return GDK_WINDOW_EDGE_SOUTH_EAST;
  if (top) return GDK_WINDOW_EDGE_NORTH;
  if (bottom) return GDK_WINDOW_EDGE_SOUTH;
  if (left) return GDK_WINDOW_EDGE_WEST;
  return GDK_WINDOW_EDGE_EAST;
}

// ---- signal handlers ----

gboolean AppWindow::on_script_message(WebKitUserContentManager*, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  const std::size_t limit = self->shell_.options().bridge_message_limit;
  ReplySinkPtr sink = ReplySink::create(reply, self->web_view_.get(), limit, self->texts_,
                                        self->shell_.options().bridge_piece_length);
  // Nothing may unwind through WebKit's signal emission; whatever fails
  // here, the call is answered (by the sink itself if nothing else).
  try {
    if (!self->alive_) {
      sink->answer(make_error("the window is closing"));
      return TRUE;
    }
    Result<GBytesPtr> text = script_message_text(value, limit);
    if (!text) {
      sink->answer(make_error(text.error()));
      return TRUE;
    }
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(text->get(), &size));
    const auto message = self->message_from_page(std::string_view(bytes, size));
    if (!message) {
      sink->answer(make_error(std::string(kMessageWithoutToken)));
      return TRUE;
    }
    self->shell_.handle_message(*self, *message, sink);
  } catch (const std::exception& e) {
    sink->answer(make_error(std::string("the message could not be handled: ") + e.what()));
  }
  return TRUE;
}

gboolean AppWindow::on_probe_message(WebKitUserContentManager*, JSCValue* value,
                                     WebKitScriptMessageReply*, gpointer data) {
  // "<mark> <wall-clock ms when the page set it>": dated by when it was set,
  // since marks reach the shell only once the page's script lets them go.
  GChars text(jsc_value_to_string(value));
  std::string_view message(text.get());
  const auto space = message.rfind(' ');
  double late_ms = 0;
  if (space != std::string_view::npos) {
    const double set_ms = std::strtod(std::string(message.substr(space + 1)).c_str(), nullptr);
    const double now_ms = static_cast<double>(g_get_real_time()) / 1000.0;
    if (set_ms > 0 && now_ms > set_ms) late_ms = now_ms - set_ms;
    message = message.substr(0, space);
  }
  static_cast<AppWindow*>(data)->shell_.on_startup_mark(message, late_ms);
  return FALSE;  // WebKit answers the page's (unused) promise itself
}

gboolean AppWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Nothing is ever downloaded: what WebKit cannot show is dropped.
    if (!webkit_response_policy_decision_is_mime_type_supported(
            WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(navigation);
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri != nullptr ? uri : "";
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
      navigation_allowed(target, self->options_.extra_navigation_prefix)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  webkit_policy_decision_ignore(decision);
  // A link the user followed (or asked to open in a new window) goes to the
  // desktop's handler when the opener may open it; anything else is
  // dropped, a link a script clicked (link.click()) too.
  if (!webkit_navigation_action_is_user_gesture(action)) return TRUE;
  if (const std::optional<std::string> address = opener_address(target))
    self->shell_.open_url(*address, [](Status) {});
  return TRUE;
}

GtkWidget* AppWindow::on_create(WebKitWebView*, WebKitNavigationAction*, gpointer) {
  // New windows are never opened for a page; the new-window policy above
  // already sent outside links to the desktop.
  return nullptr;
}

gboolean AppWindow::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                          gpointer) {
  // The editor reads the clipboard through the async clipboard API; every
  // other permission (camera, location, notifications, ...) is refused.
  if (compat::is_clipboard_permission(request))
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
  return TRUE;
}

void AppWindow::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  // The next document gets a token of its own before it exists; once it
  // has committed, the previous document's token is void.
  if (event == WEBKIT_LOAD_STARTED) self->install_bridge_script(self->page_tokens_.begin_load());
  if (event == WEBKIT_LOAD_COMMITTED) {
    self->page_tokens_.commit();
    self->texts_->clear();
  }
  // A new document has no listeners yet, and the old one's unfinished
  // work is void.
  if (event == WEBKIT_LOAD_COMMITTED) {
    self->listened_.clear();
    self->shell_.on_page_replaced(*self);
  }
  if (self->options_.label == config::kMainWindow.label) {
    if (event == WEBKIT_LOAD_COMMITTED) self->shell_.on_startup_mark("shell:load-committed");
    if (event == WEBKIT_LOAD_FINISHED) self->shell_.on_startup_mark("shell:load-finished");
  }
  if (event == WEBKIT_LOAD_FINISHED && self->alive_) self->shell_.on_page_loaded(*self);
}

void AppWindow::on_view_close(WebKitWebView*, gpointer data) {
  static_cast<AppWindow*>(data)->destroy();
}

void AppWindow::on_web_process_terminated(WebKitWebView* view,
                                          WebKitWebProcessTerminationReason reason, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  // Only a page the user sees comes back; a hidden window's owner (the PDF
  // export) handles the end of its page itself.
  if (!self->alive_ || reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API ||
      !gtk_widget_get_visible(GTK_WIDGET(self->window_.get())))
    return;
  const gint64 now = g_get_monotonic_time();
  if (self->last_crash_reload_ != 0 && now - self->last_crash_reload_ < kCrashReloadInterval)
    return;
  self->last_crash_reload_ = now;
  self->listened_.clear();
  webkit_web_view_reload(view);
}

gboolean AppWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (event->button != GDK_BUTTON_PRIMARY) return FALSE;
  if (event->type == GDK_BUTTON_PRESS && self->edge_resizing_active()) {
    bool on_edge = false;
    GdkWindowEdge edge = self->edge_at(event->x, event->y, on_edge);
    if (on_edge) {
      gtk_window_begin_resize_drag(self->window_.get(), edge, static_cast<gint>(event->button),
                                   static_cast<gint>(event->x_root),
                                   static_cast<gint>(event->y_root), event->time);
      return TRUE;
    }
  }
  // Kept for a window move the page may ask for in reply to this press.
  self->press_ = PointerPress{true, static_cast<int>(event->button), event->x_root, event->y_root,
                              event->time};
  return FALSE;
}

gboolean AppWindow::on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
  if (event->button == GDK_BUTTON_PRIMARY) static_cast<AppWindow*>(data)->press_.held = false;
  return FALSE;
}

gboolean AppWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  bool on_edge = false;
  GdkWindowEdge edge = GDK_WINDOW_EDGE_EAST;
  // While a button is held (a selection drag reaching the border), the page
  // keeps getting the motion.
  const bool buttons_up =
      (event->state & (GDK_BUTTON1_MASK | GDK_BUTTON2_MASK | GDK_BUTTON3_MASK)) == 0;
  if (buttons_up && self->edge_resizing_active()) edge = self->edge_at(event->x, event->y, on_edge);
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  if (on_edge) {
    GdkCursor* cursor = gdk_cursor_new_from_name(gtk_widget_get_display(widget), cursor_name(edge));
    gdk_window_set_cursor(gdk_window, cursor);
    if (cursor != nullptr) g_object_unref(cursor);
    self->edge_cursor_set_ = true;
    // The page does not see the pointer on the band, so it does not put its
    // own cursor back over ours.
    return TRUE;
  }
  if (self->edge_cursor_set_) {
    gdk_window_set_cursor(gdk_window, nullptr);
    self->edge_cursor_set_ = false;
  }
  return FALSE;
}

gboolean AppWindow::on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (!self->listens("window:close-requested")) return FALSE;  // GTK destroys the window
  self->emit("window:close-requested", Json(nullptr));
  return TRUE;
}

void AppWindow::on_destroy(GtkWidget*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  if (!self->alive_) return;
  if (self->listens("window:destroyed")) {
    Json payload = Json::object();
    payload["label"] = self->options_.label;
    self->emit("window:destroyed", payload);
  }
  self->alive_ = false;
  self->shell_.on_window_destroyed(*self);
}

gboolean AppWindow::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  constexpr auto kLayoutStates = static_cast<GdkWindowState>(
      GDK_WINDOW_STATE_MAXIMIZED | GDK_WINDOW_STATE_FULLSCREEN | GDK_WINDOW_STATE_ICONIFIED);
  if ((event->changed_mask & kLayoutStates) != 0) self->dismiss_tooltip();
  self->maximized_ = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
  const bool fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
  if (fullscreen != self->fullscreen_) {
    self->fullscreen_ = fullscreen;
    if (self->listens("window:fullscreen-changed"))
      self->emit("window:fullscreen-changed", Json(fullscreen));
  }
  return FALSE;
}

void AppWindow::on_size_allocate(GtkWidget* widget, GdkRectangle*, gpointer data) {
  auto* self = static_cast<AppWindow*>(data);
  int width = 0;
  int height = 0;
  gtk_window_get_size(GTK_WINDOW(widget), &width, &height);
  if (width == self->last_width_ && height == self->last_height_) return;
  self->last_width_ = width;
  self->last_height_ = height;
  if (!self->listens("window:resized")) return;
  // Physical pixels, as the page's drop positions are.
  const int scale = gtk_widget_get_scale_factor(widget);
  Json size = Json::object();
  size["width"] = width * scale;
  size["height"] = height * scale;
  self->emit("window:resized", size);
}

}  // namespace vorlane::shell
