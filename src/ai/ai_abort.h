// The abort flag of one running AI generation: set by a cancellation from
// any thread, checked by the generation at each step and by the HTTP
// client's progress callback during a transfer.
#pragma once

#include <atomic>

namespace vorlane::ai {

struct AbortHandle {
  std::atomic<bool> aborted{false};
  void abort() { aborted.store(true); }
  bool is_aborted() const { return aborted.load(); }
};

}  // namespace vorlane::ai
