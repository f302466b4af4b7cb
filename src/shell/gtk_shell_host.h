// The command core's view of the shell (vorlane::ShellHost) on GTK.
//
// Every method may be called from any thread; each hops to the main thread
// through the one FIFO queue, so events and channel messages reach the
// pages in the order they were sent.
#pragma once

#include <string>

#include "core/shell_host.h"

namespace vorlane::shell {

class Shell;

class GtkShellHost : public ShellHost {
 public:
  explicit GtkShellHost(Shell& shell) : shell_(shell) {}

  // To the main window's page; dropped when it is gone.
  void emit(const std::string& event, const Json& payload) override;
  // To the page of the window that made the call; dropped when it is gone.
  void send_channel(const Channel& channel, const Json& message) override;
  void run_on_main(std::function<void()> task) override;
  // Unminimizes, shows and focuses "main"; nothing when it is gone.
  void raise_main_window() override;
  // Destroys the window with this label (no close request), if open.
  void close_window(const std::string& label) override;
  // Builds the viewer window on the main thread, if "main" is still open.
  void open_viewer_window(const ViewerWindowRequest& request,
                          std::function<bool(Status)> done) override;
  // Opens the hidden export window and prints (shell/pdf_export_window.h).
  void start_pdf_export(const PdfExportRequest& request, std::function<void(Status)> done) override;
  // Draws diagrams in hidden views (shell/diagram_views.h).
  std::function<void()> draw_diagrams(DiagramDrawingRequest request,
                                      std::function<void(Status)> done) override;

 private:
  Shell& shell_;
};

// The folders the commands use, by the desktop's conventions:
// $XDG_CONFIG_HOME/com.vorlane.desktop and the system temporary folder.
AppPaths desktop_app_paths();

}  // namespace vorlane::shell
