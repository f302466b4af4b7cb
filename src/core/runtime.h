// The asynchronous runtime: a worker pool for asynchronous command tasks and
// a blocking pool for work that may wait long (credential store, the wait
// for a PDF). Both pools grow on demand and reuse idle threads, so a task
// that blocks never starves the others.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vorlane {

class ThreadPool {
 public:
  explicit ThreadPool(std::string name);
  ~ThreadPool();  // Finishes queued tasks, then joins every thread.
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  void post(std::function<void()> task);

 private:
  void worker_loop();

  std::string name_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

class Runtime {
 public:
  Runtime() : workers_("vorlane-worker"), blocking_("vorlane-blocking") {}

  // Runs an asynchronous command task.
  void spawn(std::function<void()> task) { workers_.post(std::move(task)); }
  // Runs work that may block for a long time.
  void spawn_blocking(std::function<void()> task) { blocking_.post(std::move(task)); }

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

}  // namespace vorlane
