#include "export/pdf_result_slot.h"

#include <algorithm>
#include <utility>

namespace vorlane {

bool PdfResultSlot::finish(Status result) {
  {
    std::lock_guard lock(mutex_);
    if (!open_) return false;
    open_ = false;
    result_.emplace(std::move(result));
  }
  closed_.notify_all();
  return true;
}

void PdfResultSlot::abandon() {
  {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  closed_.notify_all();
}

std::optional<Status> PdfResultSlot::wait_while_progressing(
    std::chrono::milliseconds limit, std::chrono::milliseconds poll,
    const std::function<bool()>& progressed) {
  using Clock = std::chrono::steady_clock;
  std::unique_lock lock(mutex_);
  Clock::time_point last_progress = Clock::now();
  while (open_) {
    const Clock::time_point until = std::min(last_progress + limit, Clock::now() + poll);
    closed_.wait_until(lock, until, [this] { return !open_; });
    if (!open_) break;
    // Asked before the time is judged, so a thread that was held up (a
    // loaded machine) still sees the progress that was made meanwhile.
    lock.unlock();
    const bool moved = progressed();
    lock.lock();
    if (moved) {
      last_progress = Clock::now();
    } else if (Clock::now() - last_progress >= limit) {
      break;
    }
  }
  open_ = false;
  return std::exchange(result_, std::nullopt);
}

std::optional<Status> PdfResultSlot::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  closed_.wait_for(lock, limit, [this] { return !open_; });
  open_ = false;
  return std::exchange(result_, std::nullopt);
}

}  // namespace vorlane
