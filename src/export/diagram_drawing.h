// Drawing an export's Mermaid diagrams on several cores: the shell's hidden
// diagram views (one web process each) draw them while the command waits.
//
// The page draws diagrams in a frame of its own, one after another, on its
// one thread; Mermaid needs a document, so no worker can draw them. Views
// in web processes of their own are the way to draw several at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane {

// At most this many views draw at once: each is a web process holding a
// Mermaid of its own (tens of megabytes).
inline constexpr std::size_t kMaxDiagramViews = 4;

// A view is worth its start (a web process, the page, Mermaid compiled)
// for about this many diagrams.
inline constexpr std::size_t kDiagramsPerView = 8;

// How long a drawing waits without any diagram drawn before it gives up.
inline constexpr std::chrono::milliseconds kDiagramDrawingTimeLimit{60'000};

// The number of views for `diagram_count` diagrams on a machine with
// `cores` processor cores: one core is left to the program's own window,
// at most kMaxDiagramViews, and one view per kDiagramsPerView diagrams
// begun. 0 when there is nothing to draw or only one core.
std::size_t diagram_view_count(std::size_t cores, std::size_t diagram_count);

// Whether `theme` is one of Mermaid's themes the program draws in:
// "default", "dark", "neutral".
bool is_diagram_theme(const std::string& theme);

// Takes each drawing as it comes: the diagram's index in the request and
// its SVG, or std::nullopt where Mermaid refused it.
using DiagramReceiver = std::function<void(std::size_t, std::optional<std::string>)>;

// Has the shell draw `request.diagrams` (request.view_count views; its
// `drawn` is set here) and waits on the calling thread until all are drawn,
// handing each drawing to `receive` once, as it comes, on the shell's
// thread (while the wait's lock is held: `receive` must be quick and must
// not call back into the drawing); nothing reaches it once this returned.
// Errors: the shell's error text; "Drawing the diagrams timed out" when
// `time_limit` passed without a diagram drawn (the drawing is then
// cancelled).
Status draw_diagrams_in_views(ShellHost& shell, DiagramDrawingRequest request,
                              const DiagramReceiver& receive,
                              std::chrono::milliseconds time_limit = kDiagramDrawingTimeLimit);

// As above, the drawings gathered: in the diagrams' order, each SVG or
// std::nullopt for a diagram Mermaid refused.
Result<std::vector<std::optional<std::string>>> draw_diagrams_in_views(
    ShellHost& shell, DiagramDrawingRequest request,
    std::chrono::milliseconds time_limit = kDiagramDrawingTimeLimit);

}  // namespace vorlane
