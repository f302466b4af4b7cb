// Closing descriptors whose close is slow, off the caller's thread.
//
// The last close of a file that was deleted while open frees its pages and
// blocks then and there: for a save journal of 50 MB that took about as long
// as writing the document. Nothing waits on it, so the caller need not.
#pragma once

#include "base/unique_fd.h"

namespace vorlane {

// Closes `fd` on a short-lived thread of its own (on the caller's thread
// when no thread can be had). Only for descriptors whose close has no
// outcome anyone needs: a file already deleted, whose data no longer
// matters, and whose locks no one can reach any more.
void close_in_background(UniqueFd fd);

// Waits until every close begun by close_in_background has ended. For
// benchmarks, so that one measurement does not pay for the last one's
// closes.
void wait_for_background_closes();

}  // namespace vorlane
