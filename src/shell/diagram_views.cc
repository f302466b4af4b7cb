#include "shell/diagram_views.h"

#include <gtk/gtk.h>
#include <jsc/jsc.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/app_config.h"
#include "shell/app_window.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/shell.h"
#include "shell/web_context.h"

namespace vorlane::shell {
namespace {

constexpr const char* kCancelled = "The diagram drawing was cancelled";
constexpr const char* kCallerClosed = "The window closed before its diagrams were drawn";
constexpr const char* kProcessEnded = "A diagram view's web process ended";

// Height of a view, CSS pixels: diagrams are sized by width only.
constexpr int kViewHeight = 600;

// Diagrams handed to a view at once. The view's Mermaid draws them one
// after another; the next one already waits there while an answer travels
// back, so a view does not sit idle for a round trip per diagram.
constexpr int kCallsPerView = 2;

// Run in the page's world, where the page's module script defines the
// function. WebKit may report the load finished while that script is still
// loading (the document still "interactive"), so the first call waits for
// the document's load.
constexpr const char* kDrawCall =
    "if (document.readyState !== 'complete')"
    "  await new Promise((loaded) => addEventListener('load', loaded, { once: true }));"
    "return await window.vorlaneDrawDiagram(theme, width, id, source);";

std::string error_text(const char* what, const GError* error) {
  return std::string(what) + (error != nullptr && error->message != nullptr
                                  ? std::string(": ") + error->message
                                  : std::string());
}

// Hidden views' settings: the program's defaults (fonts, sizes: a diagram
// measures its labels as on the page), drawn without the GPU, no clipboard.
GObjectPtr<WebKitSettings> diagram_view_settings() {
  GObjectPtr<WebKitSettings> settings = create_web_settings(false);
  webkit_settings_set_javascript_can_access_clipboard(settings.get(), FALSE);
  webkit_settings_set_enable_html5_local_storage(settings.get(), FALSE);
  return settings;
}

class DiagramDrawingRun;

// One hidden view of a drawing.
struct DiagramView {
  DiagramDrawingRun* run = nullptr;
  GObjectPtr<GtkWidget> window;
  GObjectPtr<WebKitWebView> view;
  GObjectPtr<GCancellable> cancellable;
  std::vector<SignalConnection> connections;
  bool loaded = false;
};

// What a script call carries back to its callback.
struct CallTicket {
  std::weak_ptr<DiagramDrawingRun> run;
  DiagramView* view;
  std::size_t diagram;
};

// Drives one drawing from its views' builds to the last diagram. Keeps
// itself alive until it has reported; its views are destroyed from a later
// main-loop turn (never inside a signal of their own).
class DiagramDrawingRun : public std::enable_shared_from_this<DiagramDrawingRun> {
 public:
  DiagramDrawingRun(DiagramDrawingRequest request, std::function<void(Status)> done)
      : request_(std::move(request)), done_(std::move(done)) {}

  void start(Shell& shell);
  void finish(Status outcome);

 private:
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer data);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                 gpointer data);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                        gpointer data);
  static gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer);
  static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer);
  static void on_caller_destroyed(GtkWidget*, gpointer data);
  static void on_drawn(GObject* view, GAsyncResult* result, gpointer data);

  void build_view(Shell& shell, WebKitSettings* settings);
  void draw_next(DiagramView& view);

  DiagramDrawingRequest request_;
  std::function<void(Status)> done_;
  std::string page_url_;
  std::vector<std::unique_ptr<DiagramView>> views_;
  SignalConnection caller_destroyed_;
  std::size_t next_ = 0;
  std::size_t remaining_ = 0;
  bool finished_ = false;
  std::shared_ptr<DiagramDrawingRun> self_;
};

void DiagramDrawingRun::start(Shell& shell) {
  self_ = shared_from_this();
  remaining_ = request_.diagrams.size();
  AppWindow* caller = shell.windows().find(request_.caller_label);
  if (caller == nullptr || !caller->alive()) {
    finish(make_error(kCallerClosed));
    return;
  }
  caller_destroyed_ =
      connect_signal(caller->window(), "destroy", &DiagramDrawingRun::on_caller_destroyed, this);
  if (remaining_ == 0) {
    finish(ok_status());
    return;
  }
  page_url_ = std::string(config::kPageOrigin) + "/" + kDiagramViewPage;
  GObjectPtr<WebKitSettings> settings = diagram_view_settings();
  const std::size_t count = std::max<std::size_t>(1, request_.view_count);
  for (std::size_t i = 0; i < count && !finished_; ++i) build_view(shell, settings.get());
}

void DiagramDrawingRun::build_view(Shell& shell, WebKitSettings* settings) {
  auto owned = std::make_unique<DiagramView>();
  DiagramView& view = *owned;
  views_.push_back(std::move(owned));
  view.run = this;
  view.cancellable = GObjectPtr<GCancellable>::adopt(g_cancellable_new());
  // A content manager of its own with nothing in it: no bridge, no message
  // handler, no injected script.
  GObjectPtr<WebKitUserContentManager> content =
      GObjectPtr<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  // A view without a related view gets a web process of its own.
  view.view = GObjectPtr<WebKitWebView>::ref_sink(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.web_context(), "user-content-manager",
                   content.get(), "settings", settings, nullptr)));
  // Off screen: laid out and running at full speed as a shown view does,
  // but never on the desktop.
  view.window = GObjectPtr<GtkWidget>::ref_sink(gtk_offscreen_window_new());
  gtk_window_set_default_size(GTK_WINDOW(view.window.get()), request_.width, kViewHeight);
  gtk_container_add(GTK_CONTAINER(view.window.get()), GTK_WIDGET(view.view.get()));

  gpointer web_view = view.view.get();
  view.connections.push_back(
      connect_signal(web_view, "decide-policy", &DiagramDrawingRun::on_decide_policy, &view));
  view.connections.push_back(
      connect_signal(web_view, "load-changed", &DiagramDrawingRun::on_load_changed, &view));
  view.connections.push_back(
      connect_signal(web_view, "load-failed", &DiagramDrawingRun::on_load_failed, &view));
  view.connections.push_back(connect_signal(web_view, "web-process-terminated",
                                            &DiagramDrawingRun::on_web_process_terminated, &view));
  view.connections.push_back(connect_signal(web_view, "permission-request",
                                            &DiagramDrawingRun::on_permission_request, &view));
  view.connections.push_back(
      connect_signal(web_view, "script-dialog", &DiagramDrawingRun::on_script_dialog, &view));
  gtk_widget_show_all(view.window.get());
  webkit_web_view_load_uri(view.view.get(), page_url_.c_str());
}

gboolean DiagramDrawingRun::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                             WebKitPolicyDecisionType type, gpointer data) {
  auto* view = static_cast<DiagramView*>(data);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // The one page, and nothing else: no link, no frame, no other address.
    if (uri != nullptr && view->run->page_url_ == uri) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
  } else if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
             webkit_response_policy_decision_is_mime_type_supported(
                 WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // New windows, downloads and every other address are refused.
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

void DiagramDrawingRun::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* view = static_cast<DiagramView*>(data);
  if (event != WEBKIT_LOAD_FINISHED || view->loaded || view->run->finished_) return;
  view->loaded = true;
  for (int call = 0; call < kCallsPerView; ++call) view->run->draw_next(*view);
}

gboolean DiagramDrawingRun::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                           gpointer data) {
  auto* view = static_cast<DiagramView*>(data);
  view->run->finish(make_error(error_text("A diagram view could not load its page", error)));
  return TRUE;  // no error page
}

void DiagramDrawingRun::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason,
                                                  gpointer data) {
  static_cast<DiagramView*>(data)->run->finish(make_error(kProcessEnded));
}

gboolean DiagramDrawingRun::on_permission_request(WebKitWebView*, WebKitPermissionRequest* request,
                                                  gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

gboolean DiagramDrawingRun::on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer) {
  return TRUE;  // nothing is shown, nobody answers
}

void DiagramDrawingRun::on_caller_destroyed(GtkWidget*, gpointer data) {
  static_cast<DiagramDrawingRun*>(data)->finish(make_error(kCallerClosed));
}

void DiagramDrawingRun::draw_next(DiagramView& view) {
  if (finished_ || next_ >= request_.diagrams.size()) return;
  const std::size_t index = next_++;
  const DiagramSource& diagram = request_.diagrams[index];
  GVariantDict arguments;
  g_variant_dict_init(&arguments, nullptr);
  g_variant_dict_insert_value(&arguments, "theme", g_variant_new_string(request_.theme.c_str()));
  g_variant_dict_insert_value(&arguments, "width", g_variant_new_int32(request_.width));
  g_variant_dict_insert_value(&arguments, "id", g_variant_new_string(diagram.id.c_str()));
  g_variant_dict_insert_value(&arguments, "source", g_variant_new_string(diagram.source.c_str()));
  webkit_web_view_call_async_javascript_function(
      view.view.get(), kDrawCall, -1, g_variant_dict_end(&arguments), nullptr, nullptr,
      view.cancellable.get(), &DiagramDrawingRun::on_drawn,
      new CallTicket{weak_from_this(), &view, index});
}

void DiagramDrawingRun::on_drawn(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<CallTicket> ticket(static_cast<CallTicket*>(data));
  GErrorPtr error;
  GObjectPtr<JSCValue> answer =
      GObjectPtr<JSCValue>::adopt(webkit_web_view_call_async_javascript_function_finish(
          WEBKIT_WEB_VIEW(source), result, error.out()));
  std::shared_ptr<DiagramDrawingRun> run = ticket->run.lock();
  if (!run || run->finished_) return;
  if (!answer) {
    run->finish(make_error(error_text("A diagram view failed", error.get())));
    return;
  }
  std::optional<std::string> svg;
  if (jsc_value_is_string(answer.get())) {
    GChars text(jsc_value_to_string(answer.get()));
    if (text) svg = std::string(text.get());
  } else if (!jsc_value_is_null(answer.get()) && !jsc_value_is_undefined(answer.get())) {
    run->finish(make_error("A diagram view answered something other than a drawing"));
    return;
  }
  if (run->request_.drawn) run->request_.drawn(ticket->diagram, std::move(svg));
  if (--run->remaining_ == 0) {
    run->finish(ok_status());
    return;
  }
  run->draw_next(*ticket->view);
}

void DiagramDrawingRun::finish(Status outcome) {
  if (finished_) return;
  finished_ = true;
  caller_destroyed_.disconnect();
  for (const std::unique_ptr<DiagramView>& view : views_) {
    view->connections.clear();
    g_cancellable_cancel(view->cancellable.get());
  }
  // The views may be inside one of their own signals now: they go from
  // the queue, after this turn.
  auto views = std::make_shared<std::vector<std::unique_ptr<DiagramView>>>(std::move(views_));
  post_to_main([views] {
    for (const std::unique_ptr<DiagramView>& view : *views)
      if (view->window) gtk_widget_destroy(view->window.get());
    views->clear();
  });
  if (auto done = std::exchange(done_, nullptr)) done(std::move(outcome));
  post_to_main([run = std::move(self_)] {});
}

}  // namespace

std::function<void()> start_diagram_views(Shell& shell, DiagramDrawingRequest request,
                                          std::function<void(Status)> done) {
  auto run = std::make_shared<DiagramDrawingRun>(std::move(request), std::move(done));
  std::weak_ptr<DiagramDrawingRun> weak = run;
  post_to_main([&shell, run = std::move(run)] { run->start(shell); });
  return [weak] {
    post_to_main([weak] {
      if (auto run = weak.lock()) run->finish(make_error(kCancelled));
    });
  };
}

}  // namespace vorlane::shell
