#include "base/file_io.h"

#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/atomic_write.h"
#include "base/os_error.h"

namespace vorlane {

Result<std::string> read_to_end(int fd, std::uint64_t max_bytes) {
  // Read straight into the string, sized from fstat plus one byte so that
  // the end of a regular file is seen without growing the buffer.
  std::size_t capacity = 65536;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uint64_t>(info.st_size) <= max_bytes) {
    capacity = std::max(capacity, static_cast<std::size_t>(info.st_size) + 1);
  }
  std::string bytes(capacity, '\0');
  std::size_t length = 0;
  for (;;) {
    if (length > max_bytes) return make_error("file_too_large");
    if (length == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t got = ::read(fd, bytes.data() + length, bytes.size() - length);
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  bytes.resize(length);
  return bytes;
}

Status write_all_at(int fd, std::string_view bytes, std::uint64_t offset) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return make_error(last_os_error_text());
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
  return ok_status();
}

Result<std::uint64_t> copy_to_end(int source, int destination, std::uint64_t limit) {
  std::uint64_t copied = 0;
  const auto next_piece = [&](std::size_t most) {
    return static_cast<std::size_t>(std::min<std::uint64_t>(most, limit - copied));
  };
  // The kernel copies without passing the bytes through user space; file
  // systems that cannot do it fall back to reads and writes.
  for (;;) {
    if (copied == limit) return copied;
    const ssize_t sent = ::sendfile(destination, source, nullptr, next_piece(1 << 30));
    if (sent > 0) {
      copied += static_cast<std::uint64_t>(sent);
      continue;
    }
    if (sent == 0) return copied;
    if (errno == EINTR) continue;
    if ((errno == EINVAL || errno == ENOSYS) && copied == 0) break;
    return make_error(last_os_error_text());
  }
  std::vector<char> buffer(1 << 20);
  while (copied < limit) {
    const ssize_t got = ::read(source, buffer.data(), next_piece(buffer.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) break;
    if (Status written =
            write_all(destination, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        !written) {
      return make_error(written.error());
    }
    copied += static_cast<std::uint64_t>(got);
  }
  return copied;
}

}  // namespace vorlane
