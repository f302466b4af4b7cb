#include "base/background_close.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace vorlane {
namespace {

// The closes still running.
class PendingCloses {
 public:
  void add() {
    std::lock_guard lock(mutex_);
    ++count_;
  }
  void done() {
    std::lock_guard lock(mutex_);
    if (--count_ == 0) none_left_.notify_all();
  }
  void wait() {
    std::unique_lock lock(mutex_);
    none_left_.wait(lock, [this] { return count_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable none_left_;
  int count_ = 0;
};

// Never destroyed: a close may still be running when the process exits.
PendingCloses& pending_closes() {
  static PendingCloses* pending = new PendingCloses;
  return *pending;
}

}  // namespace

void close_in_background(UniqueFd fd) {
  if (!fd.valid()) return;
  const int raw = fd.release();
  pending_closes().add();
  try {
    std::thread([raw] {
      UniqueFd(raw).reset();
      pending_closes().done();
    }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: closed here.
    UniqueFd(raw).reset();
    pending_closes().done();
  }
}

void wait_for_background_closes() { pending_closes().wait(); }

}  // namespace vorlane
