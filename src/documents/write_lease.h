// A write lease on a document for the length of an in-place save.
//
// Our whole-file lock (file_lock.h) is advisory: a program that does not
// ask for it writes straight through it. A lease is not: while we hold a
// write lease, another process's open of the file (for writing, or for
// reading) waits in the kernel until we release it, so nothing can write
// into the middle of our rewrite, and nobody reads a half-written file. A
// program that wanted to write then does so after our save, as an ordinary
// outside change. The kernel grants one only when no other descriptor has
// the file open, only to its owner (or a process with CAP_LEASE), and only
// on local file systems; and it takes it back by itself when a waiting
// opener has waited /proc/sys/fs/lease-break-time seconds (45 by default).
// Where there is no lease, the save finds outside writes by comparing the
// file with what it expects instead (save.cc).
#pragma once

namespace vorlane {

class WriteLease {
 public:
  // Asks for a write lease on `fd` (open for writing); held() tells whether
  // it was granted. The kernel's notice of a waiting opener is a signal
  // that is ignored unless handled (SIGURG): the lease is held to the end
  // of the save whatever waits, within the kernel's own limit above.
  static WriteLease take(int fd);

  WriteLease() = default;
  ~WriteLease() { release(); }
  WriteLease(WriteLease&& other) noexcept;
  WriteLease& operator=(WriteLease&& other) noexcept;
  WriteLease(const WriteLease&) = delete;
  WriteLease& operator=(const WriteLease&) = delete;

  bool held() const { return fd_ >= 0; }

  // True while no other process can have opened the file for writing since
  // the lease was taken: the lease is held and no writer is waiting for it
  // (a waiting reader is harmless). False without a lease, once the kernel
  // has taken it back, and while an opener for writing waits (that opener
  // has written nothing yet, but the two cases look alike from here).
  bool keeps_writers_out() const;

  // Gives the lease back: a waiting opener goes on at once.
  void release();

 private:
  explicit WriteLease(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace vorlane
