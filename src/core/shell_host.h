// What the command core needs of the native shell around it.
//
// The GTK/WebKit shell implements this interface; tests use FakeShell
// (tests/support/fake_shell.h). Every method may be called from any thread:
// the shell hops to the main thread itself, and events and channel messages
// keep the order in which they were sent.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/child_processes.h"
#include "base/json.h"
#include "base/result.h"
#include "core/args.h"

namespace vorlane {

// One PDF export as the export command hands it to the shell.
struct PdfExportRequest {
  // "pdf-export-" + n: the label of the hidden export window.
  std::string window_label;
  // The "file" URL of the temporary page to print.
  std::string page_url;
  // Absolute path of the file the PDF is printed to.
  std::string output_path;
  // Called (on any thread; may be empty) whenever the export window moves
  // on: a load starts, advances or finishes, printing starts. The waiting
  // command times out only after a stretch without progress.
  std::function<void()> progressed;
  // Called (on any thread; may be empty) with the web processes that may be
  // loading and printing the page, each time that list grows: WebKit tells
  // of no step while a process lays out a long page for print, so the
  // waiting command also counts the processor time they use as progress.
  // The list may hold a process another view started at the same moment.
  std::function<void(std::vector<ProcessStamp>)> renderers;
  // Called (on any thread; may be empty) with the CSS text of the colour
  // the page asks its sheets to be filled with (its `@page` background),
  // once the window has read it and before printing starts; not called
  // for a page that asks for none.
  std::function<void(std::string)> sheet_background;
};

// One diagram of an export: the element id it is drawn under and its
// Mermaid source.
struct DiagramSource {
  std::string id;
  std::string source;
};

// The diagrams of an export as draw_diagrams asks the shell to draw them.
struct DiagramDrawingRequest {
  std::vector<DiagramSource> diagrams;
  // Mermaid's theme: "default", "dark" or "neutral".
  std::string theme;
  // The width of the asking page's body, in CSS pixels: a diagram sized by
  // its container (a Gantt chart) takes it.
  int width = 800;
  // How many hidden views draw at once (at least 1).
  std::size_t view_count = 1;
  // The window whose page asked: its closing cancels the drawing.
  std::string caller_label;
  // Called on the main thread for each diagram as it is drawn: its index
  // in `diagrams` and its SVG, or std::nullopt when Mermaid refused it.
  std::function<void(std::size_t, std::optional<std::string>)> drawn;
};

// A viewer window as open_visual_preview asks the shell for it.
struct ViewerWindowRequest {
  // "visual-preview-" + n.
  std::string label;
  // The native title, already in the requesting page's language.
  std::string title;
  // Dark background and frame from the first paint.
  bool dark = false;
};

class ShellHost {
 public:
  virtual ~ShellHost() = default;

  // Sends an event with its payload to the application's pages.
  virtual void emit(const std::string& event, const Json& payload) = 0;

  // Delivers one message on a channel the page passed to a command.
  virtual void send_channel(const Channel& channel, const Json& message) = 0;

  // Runs `task` on the main thread, after the work already posted there.
  virtual void run_on_main(std::function<void()> task) = 0;

  // Unminimizes, shows and focuses the main window; does nothing when it is
  // gone. Failures are ignored.
  virtual void raise_main_window() = 0;

  // Closes (destroys) the window with this label, if it is open.
  virtual void close_window(const std::string& label) { (void)label; }

  // Builds and shows a viewer window on the main thread: the page
  // "index.html?visual-preview=1", inner size 1100 × 760 (at least
  // 480 × 320), native frame, centred, and when `request.dark` a dark web
  // view background and frame before the first paint. `done` gets the
  // build's outcome once: success, the build's error text, or "the main
  // window is closed" when the main window has gone by the time the build
  // runs (no viewer outlives it). `done` answers false when the requester
  // no longer waits; a window built for it is then destroyed again.
  // Dropping `done` without calling it counts as a failed build.
  virtual void open_viewer_window(const ViewerWindowRequest& request,
                                  std::function<bool(Status)> done) {
    (void)request;
    done(make_error("viewer windows are not available"));
  }

  // Opens the hidden, unfocusable export window `request.window_label` on
  // "pdf-export.html", moves it to `request.page_url` once that has loaded
  // and prints that page to `request.output_path` (backgrounds printed, no
  // header or footer). `done` reports the outcome at most once: success, or
  // the error text of a failed window build, load, print or web process.
  // The shell deletes no file and does not close the window on its own;
  // `done` does both. Dropping `done` without calling it means that no
  // result will come.
  virtual void start_pdf_export(const PdfExportRequest& request, std::function<void(Status)> done) {
    (void)request;
    done(make_error("PDF export is not available"));
  }

  // Draws `request.diagrams` in `request.view_count` hidden web views (each
  // in a web process of its own) on the page "diagram-view.html", each view
  // taking the next diagram as it finishes one; `request.drawn` hears of
  // each. `done` reports the end at most once: success once every diagram
  // is drawn, or the error text of a failed view (build, load, web process,
  // script). The views are gone once `done` has been called. The function
  // returned cancels from any thread: the views are destroyed and `done`
  // gets an error, unless it has already been called. The drawing is
  // cancelled too when the window `request.caller_label` closes.
  virtual std::function<void()> draw_diagrams(DiagramDrawingRequest request,
                                              std::function<void(Status)> done) {
    (void)request;
    done(make_error("diagram views are not available"));
    return [] {};
  }
};

// Folders the commands read and write outside the documents themselves.
// The shell fills them from the desktop's conventions; tests point them at
// temporary folders.
struct AppPaths {
  // Per-user configuration folder holding settings.json and session-v1.json.
  std::string config_dir;
  // The system temporary folder (save journals when the state folder
  // cannot hold them; export pages when there is no runtime folder).
  std::string temp_dir;
  // Per-user state folder that survives a reboot: $XDG_STATE_HOME (else
  // ~/.local/state) + "/com.vorlane.desktop", holding the save journals.
  // Empty: none (journals go to the temporary folder).
  std::string state_dir;
  // The program's own executable, read from /proc/self/exe at start-up:
  // after an update has been renamed into place that link names the old,
  // deleted file, so the path is kept from before. Empty: unknown.
  std::string executable;
  // The per-user runtime folder ($XDG_RUNTIME_DIR), under which the process
  // makes its private folder for export pages. Empty: none (the temporary
  // folder serves instead).
  std::string runtime_dir;
};

}  // namespace vorlane
