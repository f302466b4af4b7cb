#include "documents/file_identity.h"

#include <cstdint>
#include <cstdio>

namespace vorlane {
namespace {

std::string hex(std::uint64_t value) {
  char buffer[20];
  std::snprintf(buffer, sizeof buffer, "%llx", static_cast<unsigned long long>(value));
  return buffer;
}

}  // namespace

std::string file_identity_from_stat(const struct stat& info) {
  const auto inode = static_cast<std::uint64_t>(info.st_ino);
  return "unix:" + hex(static_cast<std::uint64_t>(info.st_dev)) + ":" + hex(inode >> 32) + ":" +
         hex(inode & 0xFFFFFFFFu);
}

std::optional<std::string> file_identity_of(int fd) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return std::nullopt;
  return file_identity_from_stat(info);
}

}  // namespace vorlane
