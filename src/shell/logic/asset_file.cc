#include "shell/logic/asset_file.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "shell/logic/image_sniff.h"
#include "shell/logic/mime_types.h"

namespace vorlane::shell {
namespace {

AssetFile refused(int status) {
  AssetFile file;
  file.status = status;
  return file;
}

// The resolved path of the file open as `fd`, or of `path` when the process
// has no /proc to ask.
std::optional<std::string> resolved_path(int fd, const std::string& path) {
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX + 1];
  const ssize_t length = ::readlink(link.c_str(), target, PATH_MAX);
  if (length > 0) return std::string(target, static_cast<std::size_t>(length));
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return std::nullopt;
  std::string result(resolved);
  ::free(resolved);
  return result;
}

// Up to kImageSniffLength first bytes of the file, or nothing when it
// cannot be read.
std::optional<std::string> first_bytes(int fd) {
  std::string head(kImageSniffLength, '\0');
  std::size_t filled = 0;
  while (filled < head.size()) {
    const ssize_t got =
        ::pread(fd, head.data() + filled, head.size() - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  head.resize(filled);
  return head;
}

}  // namespace

AssetFile open_asset_file(const std::string& path) {
  if (image_mime_type_for(path).empty()) return refused(403);
  // Non-blocking, so that opening a FIFO does not wait for a writer; the
  // type check below refuses it.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return refused(errno == ENOENT || errno == ENOTDIR ? 404 : 403);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return refused(403);
  const auto resolved = resolved_path(fd.get(), path);
  if (!resolved) return refused(403);
  const std::string_view media_type = image_mime_type_for(*resolved);
  if (media_type.empty()) return refused(403);
  const auto head = first_bytes(fd.get());
  if (!head || sniff_image(*head) == ImageKind::kNone) return refused(403);
  // Regular files never block; the flag only kept open() from waiting.
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);

  AssetFile file;
  file.status = 200;
  file.fd = std::move(fd);
  file.media_type = media_type;
  file.size = static_cast<std::int64_t>(info.st_size);
  return file;
}

}  // namespace vorlane::shell
