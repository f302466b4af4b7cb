#include "documents/save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/file_identity.h"
#include "documents/file_io.h"

namespace vorlane {
namespace {

constexpr const char* kBackupName = "vorlane-save-backup";

Status seek_to_start(int fd) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return make_error(last_os_error_text());
  return ok_status();
}

// Writes `bytes` over the whole of `fd`: from the start, cut to their
// length, flushed to disk.
Status rewrite_in_place(int fd, std::string_view bytes) {
  if (Status status = seek_to_start(fd); !status) return status;
  if (Status status = write_all(fd, bytes); !status) return status;
  if (::ftruncate(fd, static_cast<off_t>(bytes.size())) != 0) {
    return make_error(last_os_error_text());
  }
  if (::fsync(fd) != 0) return make_error(last_os_error_text());
  return ok_status();
}

// Copies all of `source` over `destination`: both from the start, the
// destination cut to the bytes copied and flushed.
Status copy_file_contents(int source, int destination) {
  if (Status status = seek_to_start(source); !status) return status;
  if (Status status = seek_to_start(destination); !status) return status;
  Result<std::uint64_t> copied = copy_to_end(source, destination);
  if (!copied) return std::move(copied).take_error();
  if (::ftruncate(destination, static_cast<off_t>(*copied)) != 0) {
    return make_error(last_os_error_text());
  }
  if (::fsync(destination) != 0) return make_error(last_os_error_text());
  return ok_status();
}

std::optional<std::string> identity_of_path(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return std::nullopt;
  return file_identity_of(fd.get());
}

// The in-place save of an open document `fd` (steps after the conflict
// check): backup, rewrite, and restore on failure.
Status save_in_place(int fd, std::string_view bytes, const std::string& temp_dir,
                     const SaveFaults* faults) {
  Result<TemporaryFile> backup = temporary_file_path(join_path(temp_dir, kBackupName), 0600);
  if (!backup) return std::move(backup).take_error();
  const std::string backup_path = backup->path;

  Result<std::uint64_t> copied = copy_to_end(fd, backup->fd.get());
  Status backed_up = copied ? ok_status() : Status(std::move(copied).take_error());
  if (backed_up && ::fsync(backup->fd.get()) != 0) backed_up = make_error(last_os_error_text());
  if (!backed_up) {
    backup->fd.reset();
    ::unlink(backup_path.c_str());
    return backed_up;
  }

  Status rewritten = rewrite_in_place(fd, bytes);
  if (faults != nullptr && !faults->rewrite_error.empty()) {
    rewritten = make_error(faults->rewrite_error);
  }
  if (rewritten) {
    backup->fd.reset();
    ::unlink(backup_path.c_str());
    return ok_status();
  }

  Status restored = copy_file_contents(backup->fd.get(), fd);
  if (faults != nullptr && !faults->restore_error.empty()) {
    restored = make_error(faults->restore_error);
  }
  backup->fd.reset();
  if (restored) {
    ::unlink(backup_path.c_str());
    return rewritten;
  }
  return make_error(rewritten.error() + "; rollback failed: " + restored.error() +
                    "; original backup: " + quoted_path(backup_path));
}

}  // namespace

std::string quoted_path(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : lossy_utf8(text)) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

Result<std::optional<std::string>> save_text_file(
    const std::string& path, std::string content, const TextEncoding& encoding,
    const std::optional<std::string>& expected_content, const std::string& temp_dir,
    const SaveFaults* faults) {
  Result<std::string> bytes = encode_text_for_save(std::move(content), encoding);
  if (!bytes) return std::move(bytes).take_error();

  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    if (errno != ENOENT) return make_error(last_os_error_text());
    if (expected_content) return make_error("file_not_found");
    if (Status written = write_file_atomically(path, *bytes); !written) {
      return std::move(written).take_error();
    }
    return identity_of_path(path);
  }

  if (expected_content) {
    Result<std::string> current = read_to_end(fd.get());
    if (!current) return std::move(current).take_error();
    Result<DecodedText> decoded = decode_text_bytes(std::move(*current));
    if (!decoded) return std::move(decoded).take_error();
    if (decoded->text != *expected_content) return make_error("file_changed");
    if (Status status = seek_to_start(fd.get()); !status) return std::move(status).take_error();
  }

  if (Status saved = save_in_place(fd.get(), *bytes, temp_dir, faults); !saved) {
    return std::move(saved).take_error();
  }
  fd.reset();
  return identity_of_path(path);
}

Status write_new_binary_file(const std::string& path, std::string_view data) {
  std::optional<std::string> folder = path_parent(path);
  if (folder && !folder->empty()) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) return make_error(os_error_text(error));
  }
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDefaultFileMode));
  if (!fd.valid()) {
    if (errno == EEXIST) return make_error("file_exists");
    return make_error(last_os_error_text());
  }
  Status written = write_all(fd.get(), data);
  if (written && ::fsync(fd.get()) != 0) written = make_error(last_os_error_text());
  if (!written) {
    fd.reset();
    ::unlink(path.c_str());
  }
  return written;
}

}  // namespace vorlane
