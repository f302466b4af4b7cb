#include "documents/file_lock.h"

#include <fcntl.h>

#include <cerrno>

#include "base/os_error.h"

namespace vorlane {

Result<LockOutcome> lock_whole_file(int fd, bool wait) {
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;  // to the end of the file, however far it grows
  for (;;) {
    if (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock) == 0) return LockOutcome::kLocked;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EACCES) return LockOutcome::kBusy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == EINVAL) return LockOutcome::kUnsupported;
    return make_error(last_os_error_text());
  }
}

}  // namespace vorlane
