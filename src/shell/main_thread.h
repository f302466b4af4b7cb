// Work posted to the GTK main thread from any thread, run in the order it
// was posted.
//
// Everything that reaches a page (replies, events, channel messages) and
// every GTK or WebKit call must happen on the main thread. A single FIFO
// queue drained by one main-loop source keeps the order across threads:
// g_main_context_invoke alone would run a main-thread caller's task at once,
// ahead of tasks that worker threads queued earlier.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

namespace vorlane::shell {

class MainThreadQueue {
 public:
  // The process-wide queue (the default main context's).
  static MainThreadQueue& instance();

  // Queues `task`; safe from any thread. Tasks run on the main loop at
  // default priority, one after the other, in posting order. Tasks still
  // queued when the loop stops are dropped with the process.
  void post(std::function<void()> task);

 private:
  static int drain(void* self);

  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  bool scheduled_ = false;
};

// Shorthand for MainThreadQueue::instance().post(task).
inline void post_to_main(std::function<void()> task) {
  MainThreadQueue::instance().post(std::move(task));
}

}  // namespace vorlane::shell
