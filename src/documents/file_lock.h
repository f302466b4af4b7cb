// Advisory whole-file locks between savers of one file.
//
// The locks are open-file-description locks (F_OFD_SETLK/F_OFD_SETLKW):
// they belong to one open descriptor rather than to the process, so two
// saves in one process exclude each other just as two processes do, and a
// lock goes away by itself when its descriptor is closed (or its process
// killed). They are advisory: only code that asks for them waits.
#pragma once

#include "base/result.h"

namespace vorlane {

enum class LockOutcome {
  kLocked,
  // Another descriptor holds a conflicting lock (only without waiting).
  kBusy,
  // The file system keeps no locks (some network and FUSE file systems):
  // the caller goes on without one.
  kUnsupported,
};

// Takes an exclusive lock on the whole of `fd`, which must be open for
// writing. With `wait` it blocks until the lock is free (retrying
// interruptions); without, a held lock answers kBusy at once. Other
// failures are the operating system's text.
Result<LockOutcome> lock_whole_file(int fd, bool wait);

}  // namespace vorlane
