// The hidden web views that draw an export's diagrams on other cores.
//
// One drawing opens `view_count` views on the program's web context, each
// in a web process of its own, off screen and never shown, and loads in
// each the page "diagram-view.html", which holds only Mermaid. Each loaded
// view is handed one diagram at a time (the next one not yet handed out),
// through a script call whose result is the SVG: the views have no bridge
// and no message handler. They may navigate to that page only and open no
// window; nothing they answer is trusted beyond being the text of an SVG,
// which the page treats as it treats the SVG its own frame draws.
//
// The drawing ends once every diagram is drawn, at the first failure of a
// view (its build, its load, its web process, its script), when cancelled,
// and when the asking window closes; its views are destroyed then.
#pragma once

#include <functional>

#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::shell {

class Shell;

// The page the views load, inside vorlane://localhost/.
inline constexpr const char* kDiagramViewPage = "diagram-view.html";

// Starts drawing `request` (see ShellHost::draw_diagrams); callable from any
// thread, the views are built on the main thread. `done` is called once, on
// the main thread. The function returned cancels from any thread.
std::function<void()> start_diagram_views(Shell& shell, DiagramDrawingRequest request,
                                          std::function<void(Status)> done);

}  // namespace vorlane::shell
