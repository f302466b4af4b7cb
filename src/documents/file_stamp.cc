#include "documents/file_stamp.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "base/os_error.h"
#include "base/regular_file.h"

namespace vorlane {
namespace {

// Nanoseconds from `earlier` to `later` (negative when `later` comes first).
long long nanoseconds_between(const timespec& earlier, const timespec& later) {
  return (static_cast<long long>(later.tv_sec) - earlier.tv_sec) * 1'000'000'000LL +
         (later.tv_nsec - earlier.tv_nsec);
}

bool settled(const timespec& file_time, const timespec& now) {
  return nanoseconds_between(file_time, now) >= kStampSettleSeconds * 1'000'000'000LL;
}

}  // namespace

std::optional<std::string> file_stamp_from_stat(const struct stat& info, const timespec& now) {
  if (!settled(info.st_mtim, now) || !settled(info.st_ctim, now)) return std::nullopt;
  char buffer[160];
  std::snprintf(
      buffer, sizeof buffer, "%" PRIx64 ":%" PRIx64 ":%" PRIx64 ":%" PRIx64 ".%lx:%" PRIx64 ".%lx",
      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
      static_cast<std::uint64_t>(info.st_size), static_cast<std::uint64_t>(info.st_mtim.tv_sec),
      static_cast<unsigned long>(info.st_mtim.tv_nsec),
      static_cast<std::uint64_t>(info.st_ctim.tv_sec),
      static_cast<unsigned long>(info.st_ctim.tv_nsec));
  return std::string(buffer);
}

Result<std::optional<std::string>> file_stamp(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return make_error("file_not_found");
    return make_error(last_os_error_text());
  }
  if (!S_ISREG(info.st_mode)) return make_error(kFileNotRegular);
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  return file_stamp_from_stat(info, now);
}

}  // namespace vorlane
