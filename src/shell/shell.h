// The application behind run(): everything the shell owns for the life of
// the process, assembled in start-up order by app.cc.
//
// Windows, plugins and the host reach each other through this object; it
// is created on the main thread and used there, except for the parts that
// say otherwise (the dispatcher's runtime, the host's methods).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/dispatcher.h"
#include "core/runtime.h"
#include "shell/color_scheme.h"
#include "shell/gobject_ptr.h"
#include "shell/gtk_shell_host.h"
#include "shell/launch_options.h"
#include "shell/logic/dialog_queue.h"
#include "shell/plugins/plugin.h"
#include "shell/reply_sink.h"
#include "shell/shell_config.h"
#include "shell/window_options.h"
#include "shell/window_registry.h"

namespace vorlane::shell {

class AppWindow;

class Shell {
 public:
  Shell(LaunchOptions options, AppPaths paths);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // ---- start-up steps, called by run() in this order ----
  void register_plugin(Plugin plugin);
  // Takes the state the commands share (its start-up file already set).
  void manage_state(std::unique_ptr<AppState> state);
  void install_dispatcher();
  void set_config(std::unique_ptr<ShellConfig> config);
  // Creates the GtkApplication (single instance keyed by the identifier)
  // and adds the shell's own command sets. Returns an error text on
  // failure.
  Result<Unit> build_application();
  // Settles the save journals left by a crash (save_journal_settlement.h)
  // and holds the "save-interrupted" event for the main page, when there
  // is anything to tell.
  void settle_interrupted_saves();
  // Removes the export files a killed process of this program left half
  // written (unfinished_exports.h).
  void remove_unfinished_exports();
  // Runs the event loop; returns the process exit status.
  int run_event_loop(int argc, char** argv);

  // ---- services ----
  const LaunchOptions& options() const { return options_; }
  // The folders and the executable path read at start-up.
  const AppPaths& paths() const { return paths_; }
  // The worker pools; blocking work (network transfers) goes to
  // spawn_blocking.
  Runtime& runtime() { return *runtime_; }
  const ShellConfig& config() const { return *config_; }
  AppState& state() { return *state_; }
  Dispatcher& dispatcher() { return *dispatcher_; }
  GtkShellHost& host() { return host_; }
  WindowRegistry& windows() { return windows_; }
  GtkApplication* application() const { return application_.get(); }
  const std::vector<Plugin>& plugins() const { return plugins_; }
  // The dialog queue of automation runs, or nullptr for native dialogs.
  DialogQueue* dialog_queue() { return dialog_queue_.get(); }
  // Hands `url` to the desktop's default handler; `done` gets the outcome.
  // In automation runs with an opener log the address is recorded there
  // instead (one line {"url": URL}) and nothing is opened.
  void open_url(const std::string& url, std::function<void(Status)> done);
  // The one web context of all windows, created on first use.
  WebKitWebContext* web_context();
  WebKitSettings* web_settings();
  // The export windows' settings (create_export_web_settings), created on
  // first use.
  WebKitSettings* export_web_settings();

  // Builds, registers, loads and shows a window. Errors: a label already
  // in use.
  Result<AppWindow*> open_window(WindowOptions options);

  // Handles one message posted by `window`'s page.
  void handle_message(AppWindow& window, std::string_view text, ReplySinkPtr reply);

  // Called by a window while it is destroyed: unregisters it, removes what
  // its page left unfinished, closes the viewer windows when it was "main",
  // and frees it once GTK is done.
  void on_window_destroyed(AppWindow& window);

  // Called when a window's page has finished loading.
  void on_page_loaded(AppWindow& window);

  // Called when a new document has replaced `window`'s page (a reload or a
  // navigation has committed): what the old page left unfinished goes.
  void on_page_replaced(AppWindow& window);

  // Called when `window`'s page starts listening for `event`: a held event
  // of that name goes to the main window's page now, once.
  void on_page_listens(AppWindow& window, const std::string& event);

  // Start-up measurement only: prints a named step of the start-up with the
  // time since the process began, less `late_ms` for a step reported that
  // long after it happened; the App's first rendered frame ends the
  // measurement (and the program, when asked to quit after it).
  void on_startup_mark(std::string_view name, double late_ms = 0);

 private:
  static int on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer self);
  static WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer self);
  static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                    gpointer self);
  void open_main_window();
  void dispatch_plugin(AppWindow& window, const std::string& command, Json args,
                       ReplySinkPtr reply);

  LaunchOptions options_;
  AppPaths paths_;
  std::vector<Plugin> plugins_;
  std::unique_ptr<AppState> state_;
  std::unique_ptr<ShellConfig> config_;
  GtkShellHost host_;
  GObjectPtr<GtkApplication> application_;
  GObjectPtr<WebKitWebContext> web_context_;
  GObjectPtr<WebKitSettings> web_settings_;
  GObjectPtr<WebKitSettings> export_web_settings_;
  std::vector<SignalConnection> connections_;
  WindowRegistry windows_;
  std::unique_ptr<DialogQueue> dialog_queue_;
  std::unique_ptr<ColorSchemeFollower> color_scheme_;
  bool main_window_opened_ = false;
  bool app_rendered_reported_ = false;
  bool main_view_handed_to_automation_ = false;
  // Events for the main page that wait until it listens for them.
  std::vector<std::pair<std::string, Json>> held_events_;
  std::unique_ptr<Dispatcher> dispatcher_;
  // Last, so it is destroyed first: its workers finish before the
  // dispatcher, state and host they use go.
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace vorlane::shell
