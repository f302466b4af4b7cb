#include "base/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

#include "base/os_error.h"

namespace vorlane {
namespace {

// The error for a file of this type and size, or nothing when it may be read.
std::optional<std::string> refusal(const struct stat& info, const RegularFileRules& rules) {
  if (S_ISDIR(info.st_mode)) return os_error_text(EISDIR);
  if (!S_ISREG(info.st_mode)) return rules.special_error;
  if (static_cast<std::uint64_t>(info.st_size) > rules.max_bytes) return std::string(kFileTooLarge);
  return std::nullopt;
}

std::string lookup_failure(const RegularFileRules& rules) {
  if (errno == ENOENT && !rules.missing_error.empty()) return rules.missing_error;
  return last_os_error_text();
}

}  // namespace

int open_nonblocking_or_wait_for_lease(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK);
  if (fd >= 0 || errno != EWOULDBLOCK) return fd;
  // Only a lease makes the open of a regular file answer EWOULDBLOCK.
  UniqueFd pinned(::open(path.c_str(), O_PATH | O_CLOEXEC | (flags & O_NOFOLLOW)));
  struct stat info;
  if (!pinned.valid() || ::fstat(pinned.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    errno = EWOULDBLOCK;
    return -1;
  }
  const std::string same_file = "/proc/self/fd/" + std::to_string(pinned.get());
  for (;;) {
    const int reopened = ::open(same_file.c_str(), flags & ~(O_NOFOLLOW | O_CREAT | O_EXCL));
    if (reopened >= 0 || errno != EINTR) return reopened;
  }
}

Result<RegularFile> open_regular_file(const std::string& path, const RegularFileRules& rules) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return make_error(lookup_failure(rules));
  if (auto refused = refusal(info, rules)) return make_error(std::move(*refused));

  // O_NONBLOCK: should a FIFO or device have taken the path's place since
  // the check, the open still returns at once, and the check below refuses
  // it. For a regular file it changes nothing but for a save's lease.
  UniqueFd fd(open_nonblocking_or_wait_for_lease(path, O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) return make_error(lookup_failure(rules));
  if (::fstat(fd.get(), &info) != 0) return make_error(last_os_error_text());
  if (auto refused = refusal(info, rules)) return make_error(std::move(*refused));
  return RegularFile{std::move(fd), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace vorlane
