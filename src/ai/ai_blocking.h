// Running credential-store work on the runtime's blocking pool and waiting
// for its result, optionally giving up when a generation is aborted.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>

#include "ai/ai_abort.h"
#include "ai/ai_key_store.h"
#include "core/runtime.h"

namespace vorlane::ai {

// Starts `job` on the blocking pool. The future holds its value, or an
// exception when the job threw or could not be started.
template <typename T>
std::future<T> start_blocking(Runtime& runtime, std::function<T()> job) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  try {
    runtime.spawn_blocking([promise, job = std::move(job)]() mutable {
      try {
        promise->set_value(job());
      } catch (...) {
        promise->set_exception(std::current_exception());
      }
    });
  } catch (...) {
    promise->set_exception(std::current_exception());
  }
  return future;
}

// The job's value; std::nullopt when it ended without one (it threw, or
// was dropped unrun).
template <typename T>
std::optional<T> take_blocking_result(std::future<T>& future) {
  try {
    return future.get();
  } catch (...) {
    return std::nullopt;
  }
}

// Waits for the job in short slices and returns false as soon as `abort`
// is set (the job then finishes on its own and its result is dropped);
// true once the result is ready.
template <typename T>
bool wait_unless_aborted(std::future<T>& future, const AbortHandle& abort) {
  using namespace std::chrono_literals;
  while (future.wait_for(20ms) != std::future_status::ready)
    if (abort.is_aborted()) return false;
  return true;
}

// Runs `job` on the blocking pool and waits for it.
template <typename T>
std::optional<T> run_blocking(Runtime& runtime, std::function<T()> job) {
  auto future = start_blocking<T>(runtime, std::move(job));
  return take_blocking_result(future);
}

// Runs a keyring job on the blocking pool and waits for it at most
// `patience`. Past that the job's keyring calls are called off (an unlock
// prompt still waiting is dismissed) and the answer is kKeyringLocked,
// without waiting for the job to return. std::nullopt when the job ended
// without a value.
template <typename T>
std::optional<T> run_keyring_job(Runtime& runtime, std::function<T(const KeyringCall&)> job,
                                 std::chrono::milliseconds patience) {
  auto call = std::make_shared<KeyringCall>();
  auto future = start_blocking<T>(runtime, [call, job = std::move(job)] { return job(*call); });
  if (future.wait_for(patience) != std::future_status::ready) {
    call->cancel();
    return T(make_error(std::string(kKeyringLocked)));
  }
  return take_blocking_result(future);
}

}  // namespace vorlane::ai
