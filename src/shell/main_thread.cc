#include "shell/main_thread.h"

#include <glib.h>

#include <exception>
#include <utility>

namespace vorlane::shell {

MainThreadQueue& MainThreadQueue::instance() {
  // Never destroyed: worker threads may still post while the process exits.
  static auto* queue = new MainThreadQueue();
  return *queue;
}

void MainThreadQueue::post(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  if (scheduled_) return;
  scheduled_ = true;
  g_idle_add_full(G_PRIORITY_DEFAULT, &MainThreadQueue::drain, this, nullptr);
}

int MainThreadQueue::drain(void* self) {
  auto* queue = static_cast<MainThreadQueue*>(self);
  std::deque<std::function<void()>> batch;
  {
    std::lock_guard lock(queue->mutex_);
    batch.swap(queue->tasks_);
    queue->scheduled_ = false;
  }
  // Tasks posted while this batch runs schedule a new drain, which runs
  // after this one returns, so the order holds.
  for (auto& task : batch) {
    try {
      task();
    } catch (const std::exception& e) {
      g_warning("main-thread task failed: %s", e.what());
    }
  }
  return G_SOURCE_REMOVE;
}

}  // namespace vorlane::shell
