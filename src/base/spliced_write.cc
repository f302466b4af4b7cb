#include "base/spliced_write.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/file_io.h"
#include "base/os_error.h"
#include "base/unique_fd.h"

namespace vorlane {
namespace {

// The file boundary every step ends on: a killed write leaves whole pieces
// of this size (the save journal's hashed pieces).
constexpr std::size_t kFilePage = 4096;

// The pipe is asked for this much room; a kernel that grants less (its
// limit for unprivileged processes, /proc/sys/fs/pipe-max-size, is 1 MiB by
// default) still serves, in smaller steps.
constexpr int kWantedPipeBytes = 1 << 20;

std::size_t memory_page_size() {
  const long size = ::sysconf(_SC_PAGESIZE);
  return size > 0 ? static_cast<std::size_t>(size) : kFilePage;
}

// The bytes of one step, all lent to the pipe: at most `most`, ending on a
// file page boundary unless they are the last.
std::size_t step_length(std::string_view bytes, std::uint64_t offset, std::size_t most) {
  if (bytes.size() <= most) return bytes.size();
  return most - static_cast<std::size_t>((offset + most) % kFilePage);
}

// Moves `length` bytes waiting in the pipe `from` into `fd` at `offset`;
// gives 0 or the error number (EINVAL: the file takes no splice).
int move_from_pipe(int from, int fd, std::uint64_t offset, std::size_t length) {
  auto at = static_cast<loff_t>(offset);
  while (length > 0) {
    const ssize_t moved = ::splice(from, nullptr, fd, &at, length, 0);
    if (moved < 0 && errno == EINTR) continue;
    if (moved < 0) return errno;
    if (moved == 0) return EIO;
    length -= static_cast<std::size_t>(moved);
  }
  return 0;
}

}  // namespace

Status spliced_write_all_at(int fd, std::string_view bytes, std::uint64_t offset) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return write_all_at(fd, bytes, offset);
  const UniqueFd read_end(ends[0]);
  const UniqueFd write_end(ends[1]);
  int room = ::fcntl(write_end.get(), F_SETPIPE_SZ, kWantedPipeBytes);
  if (room < 0) room = ::fcntl(write_end.get(), F_GETPIPE_SZ);
  // Each page of memory a step touches takes one slot of the pipe, and
  // bytes that start part-way into a page touch one page more than their
  // length fills: a step spans one page less than the pipe holds, so the
  // pipe, empty at each step, takes the whole of it.
  const std::size_t page = memory_page_size();
  if (room < 0 || static_cast<std::size_t>(room) < 2 * std::max(page, kFilePage)) {
    return write_all_at(fd, bytes, offset);
  }
  const std::size_t most = static_cast<std::size_t>(room) - std::max(page, kFilePage);

  bool moved_any = false;
  while (!bytes.empty()) {
    iovec step{const_cast<char*>(bytes.data()), step_length(bytes, offset, most)};
    const ssize_t lent = ::vmsplice(write_end.get(), &step, 1, 0);
    if (lent < 0 && errno == EINTR) continue;
    if (lent <= 0) {
      // No pipe route on this system: the rest the ordinary way.
      if (!moved_any) return write_all_at(fd, bytes, offset);
      return make_error(lent == 0 ? os_error_text(EIO) : last_os_error_text());
    }
    // The kernel lends fewer bytes only when the pipe is full, which the
    // step's length rules out; should it happen, the bytes lent are
    // written and the next step ends on a page boundary again.
    const auto length = static_cast<std::size_t>(lent);
    if (const int error = move_from_pipe(read_end.get(), fd, offset, length); error != 0) {
      // EINVAL at once: the file takes no splice, and nothing was written.
      if (error == EINVAL && !moved_any) return write_all_at(fd, bytes, offset);
      return make_error(os_error_text(error));
    }
    moved_any = true;
    bytes.remove_prefix(length);
    offset += length;
  }
  return ok_status();
}

}  // namespace vorlane
