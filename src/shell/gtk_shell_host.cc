#include "shell/gtk_shell_host.h"

#include <glib.h>

#include <cstdlib>

#include "config/app_config.h"
#include "shell/app_window.h"
#include "shell/diagram_views.h"
#include "shell/gobject_ptr.h"
#include "shell/main_thread.h"
#include "shell/pdf_export_window.h"
#include "shell/shell.h"

namespace vorlane::shell {

void GtkShellHost::emit(const std::string& event, const Json& payload) {
  post_to_main([this, event, payload] {
    if (AppWindow* main = shell_.windows().find("main"); main != nullptr && main->alive())
      main->emit(event, payload);
  });
}

void GtkShellHost::send_channel(const Channel& channel, const Json& message) {
  post_to_main([this, channel, message] {
    if (AppWindow* window = shell_.windows().find(channel.window_label);
        window != nullptr && window->alive())
      window->deliver_channel(channel.id, message);
  });
}

void GtkShellHost::run_on_main(std::function<void()> task) { post_to_main(std::move(task)); }

void GtkShellHost::raise_main_window() {
  post_to_main([this] {
    if (AppWindow* main = shell_.windows().find("main"); main != nullptr && main->alive())
      main->raise();
  });
}

void GtkShellHost::close_window(const std::string& label) {
  post_to_main([this, label] {
    if (AppWindow* window = shell_.windows().find(label); window != nullptr && window->alive())
      window->destroy();
  });
}

void GtkShellHost::open_viewer_window(const ViewerWindowRequest& request,
                                      std::function<bool(Status)> done) {
  post_to_main([this, request, done = std::move(done)] {
    AppWindow* main = shell_.windows().find(std::string(config::kMainWindow.label));
    if (main == nullptr || !main->alive()) {
      done(make_error("the main window is closed"));
      return;
    }
    const config::WindowConfig& viewer = config::kViewerWindow;
    WindowOptions options;
    options.label = request.label;
    options.page = std::string(viewer.page);
    options.title = request.title;
    options.width = viewer.width;
    options.height = viewer.height;
    options.min_width = viewer.min_width;
    options.min_height = viewer.min_height;
    options.decorated = true;
    options.centered = true;
    options.dark = request.dark;
    Result<AppWindow*> opened = shell_.open_window(std::move(options));
    if (!opened) {
      done(make_error(opened.error()));
      return;
    }
    // Nobody waits for this window any more: it would show no data.
    if (!done(ok_status())) (*opened)->destroy();
  });
}

void GtkShellHost::start_pdf_export(const PdfExportRequest& request,
                                    std::function<void(Status)> done) {
  start_pdf_export_window(shell_, request, std::move(done));
}

std::function<void()> GtkShellHost::draw_diagrams(DiagramDrawingRequest request,
                                                  std::function<void(Status)> done) {
  return start_diagram_views(shell_, std::move(request), std::move(done));
}

AppPaths desktop_app_paths() {
  AppPaths paths;
  GChars config_dir(
      g_build_filename(g_get_user_config_dir(), std::string(config::kIdentifier).c_str(), nullptr));
  paths.config_dir = config_dir.get();
  paths.temp_dir = g_get_tmp_dir();
  // Not g_get_user_runtime_dir(): without the variable it names the cache
  // folder, which may be shared or synchronised; the temporary folder is
  // the fallback instead.
  if (const char* runtime_dir = std::getenv("XDG_RUNTIME_DIR")) paths.runtime_dir = runtime_dir;
  GChars state_dir(
      g_build_filename(g_get_user_state_dir(), std::string(config::kIdentifier).c_str(), nullptr));
  paths.state_dir = state_dir.get();
  GChars executable(g_file_read_link("/proc/self/exe", nullptr));
  if (executable) paths.executable = executable.get();
  return paths;
}

}  // namespace vorlane::shell
