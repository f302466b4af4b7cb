#include "base/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/temporary_file_counter.h"
#include "base/utf8.h"

namespace vorlane {
namespace {

constexpr int kTemporaryNameAttempts = 128;

}  // namespace

std::string temporary_file_name(std::string_view path, std::uint64_t n) {
  std::optional<std::string> name = path_file_name(path);
  if (!name || !is_valid_utf8(*name)) name = "document";
  return "." + *name + ".vorlane-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".tmp";
}

Result<TemporaryFile> temporary_file_path(const std::string& path, int mode) {
  std::optional<std::string> folder = path_parent(path);
  if (!folder) return make_error("parent_directory_missing");
  for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
    std::string candidate =
        join_path(*folder, temporary_file_name(path, take_next(temporary_file_counter())));
    int fd = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return TemporaryFile{std::move(candidate), UniqueFd(fd)};
    if (errno != EEXIST) return make_error(last_os_error_text());
  }
  return make_error("temporary_file_name_exhausted");
}

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return ok_status();
}

Status sync_folder(const std::string& folder) {
  UniqueFd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd.valid()) return make_error(last_os_error_text());
  if (::fsync(fd.get()) != 0 && errno != EINVAL) return make_error(last_os_error_text());
  return ok_status();
}

Status write_file_atomically(const std::string& path, std::string_view bytes, int mode) {
  // A rename would put a regular file in the place of a device node, FIFO
  // or socket (an export aimed at the wrong path must not undo a device).
  struct stat target;
  if (::lstat(path.c_str(), &target) == 0 &&
      (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) || S_ISFIFO(target.st_mode) ||
       S_ISSOCK(target.st_mode))) {
    return make_error("not_a_regular_file");
  }
  std::optional<std::string> folder = path_parent(path);
  if (folder && !folder->empty()) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) return make_error(os_error_text(error));
  }

  Result<TemporaryFile> temporary = temporary_file_path(path, mode);
  if (!temporary) return std::move(temporary).take_error();
  const std::string temporary_path = temporary->path;

  auto fail = [&](std::string text) -> Status {
    temporary->fd.reset();
    ::unlink(temporary_path.c_str());
    return make_error(std::move(text));
  };

  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    const mode_t kept = existing.st_mode & 0777 & (static_cast<mode_t>(mode) | 0111);
    if (::fchmod(temporary->fd.get(), kept) != 0) return fail(last_os_error_text());
  }

  if (Status written = write_all(temporary->fd.get(), bytes); !written) {
    return fail(written.error());
  }
  if (::fsync(temporary->fd.get()) != 0) return fail(last_os_error_text());
  if (::close(temporary->fd.release()) != 0) return fail(last_os_error_text());
  if (::rename(temporary_path.c_str(), path.c_str()) != 0) return fail(last_os_error_text());
  return sync_folder(folder.value_or(""));
}

}  // namespace vorlane
