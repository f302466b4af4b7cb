#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <fstream>

#include "app/startup_file.h"
#include "base/error_text.h"
#include "base/plugin_command.h"
#include "config/capabilities.h"
#include "documents/save_journal_settlement.h"
#include "export/page_file.h"
#include "export/unfinished_exports.h"
#include "shell/app_window.h"
#include "shell/clipboard_image_post.h"
#include "shell/logic/bridge_message.h"
#include "shell/main_thread.h"
#include "shell/opener.h"
#include "shell/web_context.h"
#include "visual_preview/visual_preview.h"

namespace vorlane::shell {
namespace {

// Status of a start-up that cannot go on.
constexpr int kStartupFailureStatus = 101;

}  // namespace

Shell::Shell(LaunchOptions options, AppPaths paths)
    : options_(std::move(options)), paths_(std::move(paths)), host_(*this) {
  if (options_.automation && options_.dialog_queue)
    dialog_queue_ = std::make_unique<DialogQueue>(*options_.dialog_queue);
}

Shell::~Shell() {
  // Watcher threads emit through host_, which goes before state_ does:
  // stop them while everything they reach is still alive.
  if (!state_) return;
  for (auto* watcher : {&state_->file_watcher, &state_->dir_watcher}) {
    std::unique_ptr<Watcher> stopped;
    {
      std::lock_guard lock(watcher->mutex);
      stopped = std::move(watcher->value);
    }
  }
}

void Shell::register_plugin(Plugin plugin) { plugins_.push_back(std::move(plugin)); }

void Shell::manage_state(std::unique_ptr<AppState> state) { state_ = std::move(state); }

void Shell::install_dispatcher() {
  runtime_ = std::make_unique<Runtime>();
  dispatcher_ = std::make_unique<Dispatcher>(*state_, host_, *runtime_, paths_);
}

void Shell::set_config(std::unique_ptr<ShellConfig> config) { config_ = std::move(config); }

Result<Unit> Shell::build_application() {
  if (!g_application_id_is_valid(config_->identifier.c_str()))
    return make_error("invalid application identifier " + config_->identifier);
  application_ = GObjectPtr<GtkApplication>::adopt(
      gtk_application_new(config_->identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE));
  if (!application_) return make_error("cannot create the GTK application");
  g_signal_connect(application_.get(), "command-line", G_CALLBACK(&Shell::on_command_line), this);

  // The shell's own command sets join the plugins' commands.
  register_plugin(window_commands());
  register_plugin(app_commands());
  register_plugin(event_commands());

  // Registering claims the identifier on the session bus; a second launch
  // finds the first here. Without a session bus GLib already runs the
  // program as a plain instance; any other failure is met the same way
  // rather than by refusing to start.
  GErrorPtr error;
  if (!g_application_register(G_APPLICATION(application_.get()), nullptr, error.out())) {
    g_warning("running without single-instance hand-over: %s",
              error ? error->message : "registration failed");
    g_application_set_flags(
        G_APPLICATION(application_.get()),
        GApplicationFlags(G_APPLICATION_HANDLES_COMMAND_LINE | G_APPLICATION_NON_UNIQUE));
    GErrorPtr retry_error;
    if (!g_application_register(G_APPLICATION(application_.get()), nullptr, retry_error.out()))
      return make_error(retry_error ? retry_error->message : "registration failed");
  }
  return Unit{};
}

void Shell::settle_interrupted_saves() {
  const std::vector<SettledJournal> settled = settle_save_journals(save_journal_folders(paths_));
  for (const SettledJournal& journal : settled) {
    if (journal.outcome == JournalOutcome::kKept) {
      g_warning("an interrupted save of %s could not be settled (%s); its journal is kept at %s",
                journal.target.c_str(), journal.reason.c_str(), journal.journal.c_str());
    }
  }
  if (std::optional<Json> payload = interrupted_saves_payload(settled)) {
    held_events_.emplace_back("save-interrupted", std::move(*payload));
  }
}

void Shell::remove_unfinished_exports() {
  const std::string folder = unfinished_exports_folder(paths_);
  for (const std::string& path : vorlane::remove_unfinished_exports(folder)) {
    g_message("removed %s, left unfinished by an export that was killed", path.c_str());
  }
}

void Shell::on_page_listens(AppWindow& window, const std::string& event) {
  if (window.label() != config::kMainWindow.label) return;
  for (auto held = held_events_.begin(); held != held_events_.end();) {
    if (held->first != event) {
      ++held;
      continue;
    }
    window.emit(held->first, held->second);
    held = held_events_.erase(held);
  }
}

int Shell::run_event_loop(int argc, char** argv) {
  return g_application_run(G_APPLICATION(application_.get()), argc, argv);
}

WebKitWebContext* Shell::web_context() {
  if (!web_context_) {
    web_context_ = create_web_context(
        *config_, options_.automation,
        [this](WebKitURISchemeRequest* request) { serve_clipboard_image_post(*this, request); });
    if (options_.automation)
      g_signal_connect(web_context_.get(), "automation-started",
                       G_CALLBACK(&Shell::on_automation_started), this);
  }
  return web_context_.get();
}

WebKitSettings* Shell::web_settings() {
  if (!web_settings_)
    web_settings_ = create_web_settings(gpu_render_node_present(), options_.inspector);
  return web_settings_.get();
}

WebKitSettings* Shell::export_web_settings() {
  if (!export_web_settings_)
    export_web_settings_ = create_export_web_settings(gpu_render_node_present());
  return export_web_settings_.get();
}

Result<AppWindow*> Shell::open_window(WindowOptions options) {
  if (windows_.find(options.label) != nullptr)
    return make_error("a window labelled " + options.label + " already exists");
  auto window = std::make_unique<AppWindow>(*this, std::move(options));
  AppWindow* raw = window.get();
  windows_.add(std::move(window));
  raw->load_and_show();
  return raw;
}

void Shell::open_main_window() {
  if (main_window_opened_) return;
  main_window_opened_ = true;
  on_startup_mark("shell:open-main-window");
  const config::WindowConfig& main = config_->main_window;
  WindowOptions options;
  options.label = std::string(main.label);
  options.page = std::string(main.page);
  options.title = std::string(main.title);
  options.width = main.width;
  options.height = main.height;
  options.min_width = main.min_width;
  options.min_height = main.min_height;
  // The page draws the title bar and window buttons itself.
  options.decorated = false;
  options.centered = true;
  auto opened = open_window(std::move(options));
  if (!opened) {
    std::fprintf(stderr, "Failed to setup app: %s\n", opened.error().c_str());
    std::exit(kStartupFailureStatus);
  }
  on_startup_mark("shell:main-window-shown");
}

void Shell::open_url(const std::string& url, std::function<void(Status)> done) {
  if (!options_.opener_log) {
    open_url_with_desktop(url, std::move(done));
    return;
  }
  Json entry = Json::object();
  entry["url"] = url;
  std::ofstream log(*options_.opener_log, std::ios::app);
  log << entry.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  log.flush();
  done(log ? ok_status() : make_error("cannot write the opener log"));
}

void Shell::on_page_loaded(AppWindow& window) {
  if (color_scheme_ || window.label() != config::kMainWindow.label) return;
  // Asked once the first page is up, so the bus traffic never competes with
  // the first frame; the page paints that frame in the theme it remembered.
  color_scheme_ = std::make_unique<ColorSchemeFollower>();
}

void Shell::on_page_replaced(AppWindow& window) {
  // Pages of an export the old page was still writing would stay beside
  // their destinations until the program ends.
  page_files().abandon(window.label());
}

int Shell::on_command_line(GApplication*, GApplicationCommandLine* command_line, gpointer data) {
  auto* self = static_cast<Shell*>(data);
  if (!g_application_command_line_get_is_remote(command_line)) {
    // This process's own launch: its start-up file is already in AppState.
    self->open_main_window();
    return 0;
  }
  // A later launch hands over its arguments and working directory and then
  // ends with this status, without a window of its own.
  int argc = 0;
  GStrv argv(g_application_command_line_get_arguments(command_line, &argc));
  std::vector<std::string> arguments;
  arguments.reserve(static_cast<std::size_t>(argc));
  for (int i = 0; i < argc; ++i) arguments.emplace_back(argv.get()[i]);
  const char* cwd = g_application_command_line_get_cwd(command_line);
  on_second_instance(*self->state_, self->host_, arguments, cwd != nullptr ? cwd : "");
  return 0;
}

void Shell::handle_message(AppWindow& window, std::string_view text, ReplySinkPtr reply) {
  const std::size_t limit = options_.bridge_message_limit;
  const std::shared_ptr<PageTexts>& texts = window.texts();
  if (const auto piece = parse_text_piece(text)) {
    // Copied, checked, counted and kept on the worker pool: three passes
    // over a megabyte the window's thread need not make. The page sends
    // the next piece only once this one is answered, so they still arrive
    // in order.
    TextPiece header = *piece;
    header.body = {};  // a view into the message, which goes with this call
    runtime_->spawn([texts, header, body = std::string(piece->body), reply, limit]() mutable {
      replace_lone_surrogates(body);
      const std::size_t units = utf16_length(body);
      Status added = texts->add_piece(header, std::move(body), units, limit);
      if (added)
        reply->answer(Json(nullptr));
      else
        reply->answer(make_error(added.error()));
    });
    return;
  }
  if (const auto take = parse_text_take(text)) {
    Result<std::string> piece = texts->reply_piece(take->id, take->index);
    if (piece)
      reply->answer_text(std::move(*piece));
    else
      reply->reject(piece.error());
    return;
  }
  // The message's own length, for the limit of the call with its texts.
  const bool carries_texts = text.find(kEscapedTextMarker) != std::string_view::npos;
  const std::size_t envelope_units = carries_texts ? utf16_length(text) : 0;
  // An asynchronous command's message is parsed on the worker pool too: it
  // may carry megabytes (a session backup's unsaved text, an export's
  // page), and the main thread also delivers the window's input; its long
  // strings are joined there as well.
  const auto leading = leading_command_name(text);
  const CommandSpec* command = leading ? find_command(*leading) : nullptr;
  if (command != nullptr && command->mode == CommandMode::kAsync) {
    runtime_->spawn([this, text = std::string(text), label = window.label(), reply, texts,
                     carries_texts, envelope_units, limit]() {
      auto message = parse_bridge_message(text);
      if (!message.ok()) {
        reply->answer(make_error(message.error()));
        return;
      }
      if (carries_texts) {
        if (Status put = texts->put_texts_into(message->args, envelope_units, limit); !put) {
          reply->answer(make_error(put.error()));
          return;
        }
      }
      const CommandSpec* parsed = find_command(message->command);
      if (parsed == nullptr || parsed->mode != CommandMode::kAsync) {
        // Only a message written past the bridge names a second command.
        reply->answer(make_error("invalid message: the command name is given twice"));
        return;
      }
      CommandCall call;
      call.name = message->command;
      call.arguments = std::move(message->args);
      call.window_label = label;
      call.reply = [reply](Reply outcome) { reply->answer(std::move(outcome)); };
      dispatcher_->invoke(std::move(call));
    });
    return;
  }
  auto message = parse_bridge_message(text);
  if (!message.ok()) {
    reply->answer(make_error(message.error()));
    return;
  }
  if (carries_texts) {
    if (Status put = texts->put_texts_into(message->args, envelope_units, limit); !put) {
      reply->answer(make_error(put.error()));
      return;
    }
  }
  if (find_command(message->command) != nullptr) {
    CommandCall call;
    call.name = message->command;
    call.arguments = std::move(message->args);
    call.window_label = window.label();
    call.reply = [reply](Reply outcome) { reply->answer(std::move(outcome)); };
    dispatcher_->invoke(std::move(call));
    return;
  }
  dispatch_plugin(window, message->command, std::move(message->args), std::move(reply));
}

void Shell::dispatch_plugin(AppWindow& window, const std::string& command, Json args,
                            ReplySinkPtr reply) {
  const Plugin* plugin = nullptr;
  PluginCommandFn run = nullptr;
  if (const auto name = split_plugin_command(command)) {
    for (const Plugin& candidate : plugins_) {
      if (candidate.command_namespace.empty() || candidate.command_namespace != name->ns) continue;
      plugin = &candidate;
      for (const PluginCommand& entry : candidate.commands)
        if (entry.name == name->command) run = entry.run;
      break;
    }
  }
  // In a namespace a module answers, the capability decides first: a
  // command the window is not granted is refused, whether or not the module
  // offers it. A granted command the module does not offer answers the
  // module's own text for it, or not-found.
  if (plugin == nullptr) {
    reply->answer(make_error(command_not_found(command)));
    return;
  }
  if (!config::plugin_command_allowed(window.label(), command)) {
    reply->answer(make_error(config::command_refused(command, window.label())));
    return;
  }
  if (run == nullptr) {
    reply->answer(make_error(plugin->unavailable_text.empty()
                                 ? command_not_found(command)
                                 : std::string(plugin->unavailable_text)));
    return;
  }
  PluginCall call(*this, window, command, std::move(args), reply);
  try {
    run(call);
  } catch (const ArgError& e) {
    reply->answer(make_error(e.what()));
  } catch (const std::exception& e) {
    reply->answer(make_error(command + " failed: " + clip_for_error(e.what(), 400)));
  }
}

void Shell::on_window_destroyed(AppWindow& window) {
  const std::string label = window.label();
  std::unique_ptr<AppWindow> owned = windows_.take(label);
  // GTK is still inside the window's destruction: the object goes after
  // it, from the queue.
  if (owned) post_to_main([raw = owned.release()] { delete raw; });
  page_files().abandon(label);
  if (config::is_viewer_label(label)) remove_preview_on_destroy(label);
  // No viewer outlives the main window; once none is left GtkApplication
  // ends the loop.
  if (label == config::kMainWindow.label) {
    for (const std::string& other : windows_.labels())
      if (config::is_viewer_label(other))
        if (AppWindow* viewer = windows_.find(other)) viewer->destroy();
  }
}

void Shell::on_startup_mark(std::string_view name, double late_ms) {
  if (app_rendered_reported_ || !options_.startup_probe) return;
  std::printf("%.*s %.0f\n", static_cast<int>(name.size()), name.data(),
              milliseconds_since_process_start() - late_ms);
  std::fflush(stdout);
  // The start-up shell's frame comes first; the measurement ends with the
  // App's first rendered frame.
  if (name != "vorlane:app-rendered") return;
  app_rendered_reported_ = true;
  if (options_.startup_probe_exit) g_application_quit(G_APPLICATION(application_.get()));
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                  gpointer data) {
  // The driver reports this name and version as the browser's; a client
  // that asks for a browserName must ask for "Vorlane".
  auto* self = static_cast<Shell*>(data);
  unsigned major = 0, minor = 0, micro = 0;
  std::sscanf(self->config_->version.c_str(), "%u.%u.%u", &major, &minor, &micro);
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, self->config_->product_name.c_str());
  webkit_application_info_set_version(info, static_cast<guint64>(major),
                                      static_cast<guint64>(minor), static_cast<guint64>(micro));
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  g_signal_connect(session, "create-web-view", G_CALLBACK(&Shell::on_automation_create_web_view),
                   data);
}

WebKitWebView* Shell::on_automation_create_web_view(WebKitAutomationSession*, gpointer data) {
  // The session drives the main window's page; the program opens no other
  // browsing contexts for it.
  auto* self = static_cast<Shell*>(data);
  AppWindow* main = self->windows_.find(std::string(config::kMainWindow.label));
  if (main == nullptr || !main->alive() || self->main_view_handed_to_automation_) return nullptr;
  self->main_view_handed_to_automation_ = true;
  return main->web_view();
}

}  // namespace vorlane::shell
