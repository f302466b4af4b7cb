#include "shell/pdf_export_window.h"

#include <glib.h>
#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/child_processes.h"
#include "config/app_config.h"
#include "export/page_margins.h"
#include "export/pdf_export.h"
#include "export/print_failure.h"
#include "shell/app_window.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/shell.h"
#include "shell/window_options.h"

namespace vorlane::shell {
namespace {

constexpr const char* kExportPage = "pdf-export.html";
constexpr const char* kNoFilePrinter = "GTK's file printer (Print to File) is not available";
constexpr const char* kWindowClosed = "The PDF export window closed before the PDF was printed";
constexpr const char* kNoOutputUrl = "Could not create the temporary PDF export URL";

// The type GTK's file print backend registers; its printer's name is
// translated ("Print to File", "打印到文件", ...), its type name is not.
constexpr const char* kFileBackendType = "GtkPrintBackendFile";

std::string gerror_text(const GError* error) {
  if (error == nullptr) return print_failure_text("", 0);
  return print_failure_text(error->message != nullptr ? error->message : "",
                            static_cast<std::uint32_t>(error->code));
}

std::string web_process_ended_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "The web process crashed during the PDF export";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "The web process ran out of memory during the PDF export";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API:
      break;
  }
  return "The web process was ended during the PDF export";
}

// ---- finding GTK's file printer ----

using PrinterFound = std::function<void(std::optional<std::string>)>;

// Main thread only. The name found is kept for the rest of the run; a
// search that finds nothing is repeated by the next export.
struct PrinterSearch {
  std::optional<std::string> found;
  std::optional<std::string> candidate;
  bool running = false;
  std::vector<PrinterFound> waiting;
};

PrinterSearch& printer_search() {
  static PrinterSearch search;
  return search;
}

gboolean on_printer_listed(GtkPrinter* printer, gpointer) {
  GtkPrintBackend* backend = gtk_printer_get_backend(printer);
  if (backend == nullptr || g_strcmp0(G_OBJECT_TYPE_NAME(backend), kFileBackendType) != 0)
    return FALSE;
  printer_search().candidate = gtk_printer_get_name(printer);
  return TRUE;  // stop: the other backends (CUPS) may take long to answer
}

void on_printers_listed(gpointer) {
  PrinterSearch& search = printer_search();
  search.running = false;
  search.found = std::exchange(search.candidate, std::nullopt);
  std::vector<PrinterFound> waiting = std::exchange(search.waiting, {});
  for (PrinterFound& found : waiting) found(search.found);
}

// Calls `found` with the name of GTK's file printer, or std::nullopt when
// there is none. Never waits: the printers are listed from the main loop.
void find_file_printer(PrinterFound found) {
  PrinterSearch& search = printer_search();
  if (search.found) {
    found(search.found);
    return;
  }
  search.waiting.push_back(std::move(found));
  if (search.running) return;
  search.running = true;
  gtk_enumerate_printers(&on_printer_listed, nullptr, &on_printers_listed, FALSE);
}

// ---- the sheet ----

// The locale's default paper (A4, or Letter where that is the custom)
// with the margins the page's `@page` rules ask for; a side the page leaves
// open keeps the paper's default. The margins of a page with a coloured
// sheet are filled after printing (export/sheet_background.h).
GObjectPtr<GtkPageSetup> export_page_setup(const PageMargins& margins) {
  GObjectPtr<GtkPageSetup> setup = GObjectPtr<GtkPageSetup>::adopt(gtk_page_setup_new());
  GtkPaperSize* paper = gtk_paper_size_new(nullptr);
  gtk_page_setup_set_paper_size_and_default_margins(setup.get(), paper);
  gtk_paper_size_free(paper);
  if (margins.top) gtk_page_setup_set_top_margin(setup.get(), *margins.top, GTK_UNIT_MM);
  if (margins.right) gtk_page_setup_set_right_margin(setup.get(), *margins.right, GTK_UNIT_MM);
  if (margins.bottom) gtk_page_setup_set_bottom_margin(setup.get(), *margins.bottom, GTK_UNIT_MM);
  if (margins.left) gtk_page_setup_set_left_margin(setup.get(), *margins.left, GTK_UNIT_MM);
  return setup;
}

// The command name the kernel keeps for WebKit's web processes (the
// executable's name cut to 15 bytes).
constexpr std::string_view kWebProcessName = "WebKitWebProces";

// World of the script that reads the page's margins and sheet colour:
// apart from whatever the page itself defines (its own scripts do not run).
constexpr const char* kSheetWorld = "vorlane-pdf-export";

// ---- one export ----

// Drives one export window from its first load to the end of printing.
// Keeps itself alive until it has reported and no print is running, then
// lets go from a later main-loop turn (never inside a signal of its own
// objects).
class PdfExportRun : public std::enable_shared_from_this<PdfExportRun> {
 public:
  PdfExportRun(PdfExportRequest request, std::function<void(Status)> done)
      : request_(std::move(request)), done_(std::move(done)) {}

  void start(Shell& shell);

 private:
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_load_progress(WebKitWebView*, GParamSpec*, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                 gpointer self);
  static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer self);
  static void on_window_destroyed(GtkWidget*, gpointer self);
  static void on_print_failed(WebKitPrintOperation*, GError* error, gpointer self);
  static void on_print_finished(WebKitPrintOperation*, gpointer self);

  void read_sheet();
  static void on_sheet_read(GObject* view, GAsyncResult* result, gpointer run);
  void print(const std::optional<std::string>& printer);
  void progressed() {
    if (request_.progressed) request_.progressed();
  }
  void find_renderers();
  void watch_for_renderers();
  static gboolean on_renderer_watch(gpointer run);
  void report(Status outcome);
  void release_when_done();

  PdfExportRequest request_;
  std::function<void(Status)> done_;
  GObjectPtr<GtkWindow> window_;
  GObjectPtr<WebKitWebView> view_;
  GObjectPtr<WebKitPrintOperation> print_;
  std::vector<SignalConnection> view_connections_;
  std::vector<SignalConnection> print_connections_;
  GErrorPtr print_error_;
  PageMargins margins_;
  // When the window was built, in clock ticks since boot: web processes
  // started since may be the ones loading and printing its page.
  std::uint64_t started_ticks_ = 0;
  std::vector<ProcessStamp> renderers_;
  unsigned finished_loads_ = 0;
  bool printing_ = false;
  bool reported_ = false;
  bool window_gone_ = false;
  std::shared_ptr<PdfExportRun> self_;
};

void PdfExportRun::start(Shell& shell) {
  started_ticks_ = ticks_since_boot();
  WindowOptions options;
  options.label = request_.window_label;
  options.page = kExportPage;
  options.title = kPdfExportWindowTitle;
  options.centered = false;
  // The temporary page is the one outside address this window may load.
  options.extra_navigation_prefix = request_.page_url;
  options.web_settings = shell.export_web_settings();
  auto window = std::make_unique<AppWindow>(shell, options);
  window_ = GObjectPtr<GtkWindow>::ref(window->window());
  view_ = GObjectPtr<WebKitWebView>::ref(window->web_view());
  if (!shell.windows().add(std::move(window))) {
    report(make_error("A window labelled " + request_.window_label + " is already open"));
    return;
  }

  // Never shown; and should a window manager map it anyway, it takes no
  // focus and stays off the task bar.
  GtkWindow* gtk_window = window_.get();
  gtk_window_set_accept_focus(gtk_window, FALSE);
  gtk_window_set_focus_on_map(gtk_window, FALSE);
  gtk_window_set_skip_taskbar_hint(gtk_window, TRUE);
  gtk_window_set_skip_pager_hint(gtk_window, TRUE);

  gpointer view = view_.get();
  view_connections_.push_back(
      connect_signal(view, "load-changed", &PdfExportRun::on_load_changed, this));
  view_connections_.push_back(
      connect_signal(view, "load-failed", &PdfExportRun::on_load_failed, this));
  view_connections_.push_back(connect_signal(view, "notify::estimated-load-progress",
                                             &PdfExportRun::on_load_progress, this));
  view_connections_.push_back(connect_signal(view, "web-process-terminated",
                                             &PdfExportRun::on_web_process_terminated, this));
  view_connections_.push_back(
      connect_signal(window_.get(), "destroy", &PdfExportRun::on_window_destroyed, this));
  self_ = shared_from_this();
  watch_for_renderers();

  const std::string page = std::string(config::kPageOrigin) + "/" + kExportPage;
  webkit_web_view_load_uri(view_.get(), page.c_str());
}

void PdfExportRun::find_renderers() {
  // The view's web process starts with its first load and may change when
  // it moves to the temporary page; once printing has begun the list is
  // complete. A view built at the same moment elsewhere (diagram views,
  // another export) may add its process: its work then counts too, and it
  // ends with its own task.
  std::vector<ProcessStamp> found =
      child_processes_named(::getpid(), kWebProcessName, started_ticks_);
  bool grew = false;
  for (const ProcessStamp& process : found) {
    if (std::find(renderers_.begin(), renderers_.end(), process) != renderers_.end()) continue;
    renderers_.push_back(process);
    grew = true;
  }
  if (grew && request_.renderers) request_.renderers(renderers_);
}

// How often the window looks for its web process until printing starts.
constexpr guint kRendererWatchMs = 250;

void PdfExportRun::watch_for_renderers() {
  // WebKit starts the view's process and loads its first page without a
  // signal for seconds on a busy machine, so the process is looked for
  // from the start, not only at load events.
  g_timeout_add_full(G_PRIORITY_DEFAULT, kRendererWatchMs, &PdfExportRun::on_renderer_watch,
                     new std::weak_ptr<PdfExportRun>(weak_from_this()),
                     [](gpointer run) { delete static_cast<std::weak_ptr<PdfExportRun>*>(run); });
}

gboolean PdfExportRun::on_renderer_watch(gpointer data) {
  auto alive = static_cast<std::weak_ptr<PdfExportRun>*>(data)->lock();
  if (!alive || alive->reported_ || alive->print_) return G_SOURCE_REMOVE;
  alive->find_renderers();
  return G_SOURCE_CONTINUE;
}

void PdfExportRun::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<PdfExportRun*>(data);
  self->find_renderers();
  self->progressed();
  if (event != WEBKIT_LOAD_FINISHED || self->reported_) return;
  const unsigned finished_before = self->finished_loads_;
  if (self->finished_loads_ < 2) ++self->finished_loads_;
  if (finished_before == 0) {
    // The empty page is up: move on to the document.
    webkit_web_view_load_uri(view, self->request_.page_url.c_str());
  } else if (finished_before == 1 && !self->printing_) {
    self->printing_ = true;
    self->read_sheet();
  }
}

void PdfExportRun::read_sheet() {
  const std::string_view script = page_sheet_script();
  webkit_web_view_evaluate_javascript(
      view_.get(), script.data(), static_cast<gssize>(script.size()), kSheetWorld, nullptr, nullptr,
      &PdfExportRun::on_sheet_read, new std::weak_ptr<PdfExportRun>(weak_from_this()));
}

void PdfExportRun::on_sheet_read(GObject* view, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::weak_ptr<PdfExportRun>> run(static_cast<std::weak_ptr<PdfExportRun>*>(data));
  GErrorPtr error;
  GObjectPtr<JSCValue> answer = GObjectPtr<JSCValue>::adopt(
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, error.out()));
  auto alive = run->lock();
  if (!alive) return;
  // A page whose sheet cannot be read prints on the paper's defaults,
  // white around the page.
  if (answer && jsc_value_is_string(answer.get())) {
    GChars text(jsc_value_to_string(answer.get()));
    if (text) {
      alive->margins_ = page_margins_from_script_answer(text.get());
      std::string background = page_background_from_script_answer(text.get());
      if (!background.empty() && alive->request_.sheet_background)
        alive->request_.sheet_background(std::move(background));
    }
  }
  alive->progressed();
  std::weak_ptr<PdfExportRun> weak = alive;
  find_file_printer([weak](std::optional<std::string> printer) {
    if (auto still = weak.lock()) still->print(printer);
  });
}

void PdfExportRun::on_load_progress(WebKitWebView*, GParamSpec*, gpointer data) {
  // A large page loads (parses, lays out) for long: each step counts.
  static_cast<PdfExportRun*>(data)->progressed();
}

gboolean PdfExportRun::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                                      gpointer data) {
  // A page that did not load would print as a blank PDF: an error instead.
  static_cast<PdfExportRun*>(data)->report(make_error(gerror_text(error)));
  return TRUE;  // no error page: nothing more is loaded into this window
}

void PdfExportRun::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer data) {
  // Nothing will finish loading or printing any more: end the wait now.
  static_cast<PdfExportRun*>(data)->report(make_error(web_process_ended_text(reason)));
}

void PdfExportRun::on_window_destroyed(GtkWidget*, gpointer data) {
  auto* self = static_cast<PdfExportRun*>(data);
  self->view_connections_.clear();
  self->window_gone_ = true;
  // A print still running may yet write its file; its end reports, so that
  // a result nobody waits for any more gets its file removed.
  if (!self->printing_) self->report(make_error(kWindowClosed));
}

void PdfExportRun::print(const std::optional<std::string>& printer) {
  if (reported_) {
    printing_ = false;
    release_when_done();
    return;
  }
  GChars output_uri(g_filename_to_uri(request_.output_path.c_str(), nullptr, nullptr));
  if (!printer || !output_uri || window_gone_) {
    printing_ = false;
    report(make_error(window_gone_ ? kWindowClosed : !printer ? kNoFilePrinter : kNoOutputUrl));
    return;
  }

  // GTK's file printer writes a PDF to the output address. It adds no
  // header or footer lines; the sheet is the locale's paper with the
  // page's own margins; scale stays at its default.
  GObjectPtr<GtkPrintSettings> settings =
      GObjectPtr<GtkPrintSettings>::adopt(gtk_print_settings_new());
  gtk_print_settings_set_printer(settings.get(), printer->c_str());
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, output_uri.get());

  print_ = GObjectPtr<WebKitPrintOperation>::adopt(webkit_print_operation_new(view_.get()));
  webkit_print_operation_set_print_settings(print_.get(), settings.get());
  GObjectPtr<GtkPageSetup> page_setup = export_page_setup(margins_);
  webkit_print_operation_set_page_setup(print_.get(), page_setup.get());
  print_connections_.push_back(
      connect_signal(print_.get(), "failed", &PdfExportRun::on_print_failed, this));
  print_connections_.push_back(
      connect_signal(print_.get(), "finished", &PdfExportRun::on_print_finished, this));
  find_renderers();
  progressed();
  webkit_print_operation_print(print_.get());
}

void PdfExportRun::on_print_failed(WebKitPrintOperation*, GError* error, gpointer data) {
  auto* self = static_cast<PdfExportRun*>(data);
  if (!self->print_error_ && error != nullptr) self->print_error_.reset(g_error_copy(error));
}

void PdfExportRun::on_print_finished(WebKitPrintOperation*, gpointer data) {
  auto* self = static_cast<PdfExportRun*>(data);
  // "failed" always comes before "finished".
  Status outcome =
      self->print_error_ ? Status(make_error(gerror_text(self->print_error_.get()))) : ok_status();
  self->printing_ = false;
  self->report(std::move(outcome));
  self->release_when_done();
}

void PdfExportRun::report(Status outcome) {
  if (reported_) return;
  reported_ = true;
  view_connections_.clear();
  if (auto done = std::exchange(done_, nullptr)) done(std::move(outcome));
  release_when_done();
}

void PdfExportRun::release_when_done() {
  if (!reported_ || printing_ || !self_) return;
  print_connections_.clear();
  post_to_main([run = std::move(self_)] {});
}

// Exports in automation runs wait as long as VORLANE_PDF_EXPORT_TIMEOUT_MS
// says, when it holds a positive whole number.
void apply_automation_time_limit(const Shell& shell) {
  static std::once_flag applied;
  std::call_once(applied, [&shell] {
    if (!shell.options().automation) return;
    const char* text = std::getenv("VORLANE_PDF_EXPORT_TIMEOUT_MS");
    if (text == nullptr) return;
    const std::string_view value(text);
    std::int64_t milliseconds = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
    if (error == std::errc() && end == value.data() + value.size() && milliseconds > 0)
      set_pdf_export_time_limit(std::chrono::milliseconds(milliseconds));
  });
}

}  // namespace

void start_pdf_export_window(Shell& shell, const PdfExportRequest& request,
                             std::function<void(Status)> done) {
  apply_automation_time_limit(shell);
  post_to_main([&shell, request, done = std::move(done)]() mutable {
    std::make_shared<PdfExportRun>(request, std::move(done))->start(shell);
  });
}

}  // namespace vorlane::shell
