#include "export/pdf_result_slot.h"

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

std::optional<Status> PdfResultSlot::wait(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  closed_.wait_for(lock, limit, [this] { return !open_; });
  open_ = false;
  return std::exchange(result_, std::nullopt);
}

}  // namespace vorlane
