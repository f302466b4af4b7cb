#include "documents/write_lease.h"

#include <fcntl.h>
#include <signal.h>

#include <utility>

namespace vorlane {

WriteLease WriteLease::take(int fd) {
  // The notice of a lease break is SIGIO unless another signal is named,
  // and SIGIO ends a process that does not handle it; SIGURG is ignored
  // unless handled, and nothing here handles it.
  if (::fcntl(fd, F_SETSIG, SIGURG) != 0) return WriteLease();
  if (::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return WriteLease();
  return WriteLease(fd);
}

WriteLease::WriteLease(WriteLease&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

WriteLease& WriteLease::operator=(WriteLease&& other) noexcept {
  if (this != &other) {
    release();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool WriteLease::keeps_writers_out() const {
  if (fd_ < 0) return false;
  // While a break is pending the kernel answers the type the lease is to
  // become: F_RDLCK for a reader waiting, F_UNLCK for a writer waiting (or
  // for a lease it has taken back).
  const int type = ::fcntl(fd_, F_GETLEASE);
  return type == F_WRLCK || type == F_RDLCK;
}

void WriteLease::release() {
  if (fd_ < 0) return;
  ::fcntl(fd_, F_SETLEASE, F_UNLCK);
  fd_ = -1;
}

}  // namespace vorlane
