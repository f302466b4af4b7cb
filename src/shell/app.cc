#include "shell/app.h"

#include <glib.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/startup_file.h"
#include "core/process_heap.h"
#include "core/process_signals.h"
#include "core/termination_signals.h"
#include "shell/gobject_ptr.h"
#include "shell/gtk_shell_host.h"
#include "shell/launch_options.h"
#include "shell/renderer_choice.h"
#include "shell/shell.h"
#include "shell/shell_config.h"
#include "shell/web_context.h"

namespace vorlane::shell {
namespace {

// Starts connecting to the session bus on GDBus's own thread (socket,
// authentication, Hello; with no bus address set, finding or starting one
// through the display). GLib keeps one session connection per process:
// registering the application later takes this one, waiting only for
// whatever of the handshake is left, and then just asks for the name. A
// failure is met there, where registration reports it.
void begin_session_bus_connection() {
  g_bus_get(
      G_BUS_TYPE_SESSION, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        // The connection's other users (the application) hold it by now;
        // this reference only kept it alive while nobody else did.
        GDBusConnection* connection = g_bus_get_finish(result, nullptr);
        if (connection != nullptr) g_object_unref(connection);
      },
      nullptr);
}

}  // namespace

int run(int argc, char** argv) {
  // Before any thread: it may set the environment.
  choose_page_renderer(gpu_render_node_present());
  ignore_file_size_signal();
  begin_session_bus_connection();
  if (!return_large_blocks_to_system())
    std::fprintf(stderr, "vorlane: the allocator refused to return large blocks when freed\n");

  // 1–2. The arguments as given and the file they ask to open.
  std::vector<std::string> arguments(argv, argv + argc);
  GChars working_directory(g_get_current_dir());
  std::optional<std::string> startup_file =
      startup_file_of_launch(arguments, working_directory.get());
  // A restart after an update starts the program with the same arguments.
  remember_launch_arguments(std::move(arguments));
  arguments.clear();

  // 3. The shell. It is never destroyed: when the loop ends the process
  // ends, and tearing down would wait for whatever the worker threads are
  // still doing (a network request, a file watch).
  auto* shell = new Shell(read_launch_options(), desktop_app_paths());
  shell->on_startup_mark("shell:run");

  // 4. Plugin modules, in this order.
  shell->register_plugin(clipboard_plugin());
  shell->register_plugin(updater_plugin());
  shell->register_plugin(process_plugin());
  shell->register_plugin(autostart_plugin());
  shell->register_plugin(single_instance_plugin());
  shell->register_plugin(opener_plugin());
  shell->register_plugin(dialog_plugin());
  shell->register_plugin(os_plugin());

  // 5. The state the commands share.
  auto state = std::make_unique<AppState>();
  state->startup_file.value.pending_path = std::move(startup_file);
  shell->manage_state(std::move(state));

  // 6. The one handler of the program's commands.
  shell->install_dispatcher();

  // 7. The fixed configuration (ends the process on failure).
  shell->set_config(build_config_on_config_thread());

  // 8. The application.
  if (auto built = shell->build_application(); !built.ok()) {
    std::fprintf(stderr, "failed to build the application: %s\n", built.error().c_str());
    return 101;
  }

  // Registering ran the application's start-up, which initialises GTK.
  shell->on_startup_mark("shell:gtk-init");

  // 8b. Saves a crash interrupted are settled before the page can open a
  // document, by the first instance only: a second launch only hands over.
  if (!g_application_get_is_remote(G_APPLICATION(shell->application()))) {
    shell->settle_interrupted_saves();
    shell->remove_unfinished_exports();
  }

  // SIGTERM and SIGINT end the program as a close does (the loop returns).
  GApplication* application = G_APPLICATION(shell->application());
  quit_on_termination_signals([application] { g_application_quit(application); });

  // 9. The event loop; the main window opens when it reports the launch.
  shell->on_startup_mark("shell:event-loop");
  return shell->run_event_loop(argc, argv);
}

}  // namespace vorlane::shell
