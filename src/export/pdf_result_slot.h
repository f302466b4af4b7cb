// The one-shot hand-over of a PDF export's outcome from the export window
// (which reports on the main thread) to the command that waits for it on
// the blocking pool.
//
// The slot starts open. The first result handed in closes it; so does the
// waiter giving up (time limit) and the sender going away without a
// result. Whatever arrives after the slot closed is refused, so only the
// first result of an export can ever reach the command, and a late one is
// known to be late by the party that delivers it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

#include "base/result.h"

namespace vorlane {

class PdfResultSlot {
 public:
  // Hands `result` to the waiter if the slot is still open and closes it.
  // Returns false (and drops `result`) when the slot was already closed: a
  // result came before, the waiter gave up, or the sender was abandoned.
  bool finish(Status result);

  // Declares that no result will come: the slot closes, and a waiter wakes
  // at once without a result.
  void abandon();

  // Waits until the slot closes or `limit` has passed, whichever comes
  // first, and returns the result if one was handed in (std::nullopt
  // otherwise). The slot is closed when this returns, so a result that
  // comes later is refused. The lock is not held while waiting.
  std::optional<Status> wait(std::chrono::milliseconds limit);

  // Like wait(limit), but `limit` counts from the last progress: every
  // `poll` (and before giving up) `progressed` is asked, without the lock
  // held, whether the work moved on since it was last asked; while it keeps
  // answering true the wait goes on. A long print of a large document is
  // not cut short; a stuck one still ends `limit` after its last progress.
  std::optional<Status> wait_while_progressing(std::chrono::milliseconds limit,
                                               std::chrono::milliseconds poll,
                                               const std::function<bool()>& progressed);

 private:
  std::mutex mutex_;
  std::condition_variable closed_;
  bool open_ = true;
  std::optional<Status> result_;
};

}  // namespace vorlane
