#include "export/diagram_drawing.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

namespace vorlane {
namespace {

constexpr const char* kTimedOut = "Drawing the diagrams timed out";
constexpr const char* kUnfinished = "The diagram views ended without drawing every diagram";

// What the waiting command shares with the shell's reports (main thread).
struct DrawingState {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bool> answered;
  std::size_t answered_count = 0;
  std::optional<Status> outcome;
};

}  // namespace

std::size_t diagram_view_count(std::size_t cores, std::size_t diagram_count) {
  if (diagram_count == 0 || cores <= 1) return 0;
  const std::size_t by_diagrams = (diagram_count + kDiagramsPerView - 1) / kDiagramsPerView;
  return std::min({kMaxDiagramViews, cores - 1, by_diagrams});
}

bool is_diagram_theme(const std::string& theme) {
  return theme == "default" || theme == "dark" || theme == "neutral";
}

Status draw_diagrams_in_views(ShellHost& shell, DiagramDrawingRequest request,
                              const DiagramReceiver& receive,
                              std::chrono::milliseconds time_limit) {
  const std::size_t count = request.diagrams.size();
  if (count == 0) return ok_status();
  auto state = std::make_shared<DrawingState>();
  state->answered.resize(count, false);

  // `receive` lives on the waiting thread's side: it is called only while
  // no outcome is set, which is before this function returns.
  request.drawn = [state, &receive](std::size_t index, std::optional<std::string> svg) {
    std::lock_guard lock(state->mutex);
    if (state->outcome || index >= state->answered.size() || state->answered[index]) return;
    state->answered[index] = true;
    ++state->answered_count;
    receive(index, std::move(svg));
    state->changed.notify_all();
  };
  std::function<void()> cancel = shell.draw_diagrams(std::move(request), [state](Status outcome) {
    std::lock_guard lock(state->mutex);
    if (!state->outcome) state->outcome = std::move(outcome);
    state->changed.notify_all();
  });

  std::unique_lock lock(state->mutex);
  for (;;) {
    const std::size_t before = state->answered_count;
    const bool moved = state->changed.wait_for(lock, time_limit, [&] {
      return state->outcome.has_value() || state->answered_count != before;
    });
    if (state->outcome) break;
    if (!moved) {
      state->outcome = make_error(kTimedOut);
      lock.unlock();
      if (cancel) cancel();
      return make_error(kTimedOut);
    }
  }
  if (!*state->outcome) return make_error(state->outcome->error());
  if (state->answered_count != count) return make_error(kUnfinished);
  return ok_status();
}

Result<std::vector<std::optional<std::string>>> draw_diagrams_in_views(
    ShellHost& shell, DiagramDrawingRequest request, std::chrono::milliseconds time_limit) {
  std::vector<std::optional<std::string>> drawings(request.diagrams.size());
  Status drawn = draw_diagrams_in_views(
      shell, std::move(request),
      [&drawings](std::size_t index, std::optional<std::string> svg) {
        drawings[index] = std::move(svg);
      },
      time_limit);
  if (!drawn) return make_error(drawn.error());
  return drawings;
}

}  // namespace vorlane
