#include "documents/file_operations.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/regular_file.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/file_names.h"

namespace vorlane {
namespace {

// rename(2) that fails with EEXIST instead of replacing an existing target.
// File systems without RENAME_NOREPLACE get a plain rename after a last
// existence check.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (path_exists(to)) {
    errno = EEXIST;
    return -1;
  }
  return ::rename(from.c_str(), to.c_str());
}

// Opens the source of a copy. Only regular files are copied: a device such
// as /dev/zero would fill the disk, a FIFO would wait for a writer; those
// fail with "invalid_source_file".
Result<RegularFile> open_copy_source(const std::string& source) {
  RegularFileRules rules;
  rules.special_error = "invalid_source_file";
  return open_regular_file(source, rules);
}

// Copies all of `source_fd` into the open `destination_fd`, flushes it and
// gives it the source's permission bits.
Status copy_contents_and_mode(int source_fd, int destination_fd) {
  Result<std::uint64_t> copied = copy_to_end(source_fd, destination_fd);
  if (!copied) return std::move(copied).take_error();
  if (::fsync(destination_fd) != 0) return make_error(last_os_error_text());
  struct stat info;
  if (::fstat(source_fd, &info) != 0) return make_error(last_os_error_text());
  if (::fchmod(destination_fd, info.st_mode & 0777) != 0) return make_error(last_os_error_text());
  return ok_status();
}

// Copies `source` into the new file `destination`, created exclusively
// ("file_exists" when something is there). On failure nothing remains at
// `destination`.
Status copy_file_create_new(const std::string& source, const std::string& destination) {
  Result<RegularFile> source_file = open_copy_source(source);
  if (!source_file) return std::move(source_file).take_error();
  const UniqueFd& source_fd = source_file->fd;
  UniqueFd destination_fd(
      ::open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!destination_fd.valid()) {
    if (errno == EEXIST) return make_error("file_exists");
    return make_error(last_os_error_text());
  }
  Status copied = copy_contents_and_mode(source_fd.get(), destination_fd.get());
  if (!copied) {
    destination_fd.reset();
    ::unlink(destination.c_str());
  }
  return copied;
}

}  // namespace

Status create_directory_named(const std::string& parent_dir, const std::string& name) {
  Result<std::string> path = validate_child_path(parent_dir, name);
  if (!path) return std::move(path).take_error();
  if (path_exists(*path)) return make_error("directory_exists");
  if (::mkdir(path->c_str(), 0777) != 0) return make_error(last_os_error_text());
  return ok_status();
}

Status create_file_named(const std::string& parent_dir, const std::string& name,
                         std::string_view content) {
  Result<std::string> path = validate_child_path(parent_dir, name);
  if (!path) return std::move(path).take_error();
  if (path_exists(*path)) return make_error("file_exists");
  UniqueFd fd(::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDefaultFileMode));
  if (!fd.valid()) {
    if (errno == EEXIST) return make_error("file_exists");
    return make_error(last_os_error_text());
  }
  if (Status written = write_all(fd.get(), content); !written) return written;
  if (::fsync(fd.get()) != 0) return make_error(last_os_error_text());
  return ok_status();
}

Status rename_path_to(const std::string& old_path, const std::string& new_name) {
  std::optional<std::string> parent = path_parent(old_path);
  if (!parent) return make_error("parent_directory_missing");
  Result<std::string> new_path = validate_child_path(lossy_utf8(*parent), new_name);
  if (!new_path) return std::move(new_path).take_error();
  if (path_exists(*new_path)) return make_error("file_exists");
  if (rename_no_replace(old_path, *new_path) != 0) {
    if (errno == EEXIST) return make_error("file_exists");
    return make_error(last_os_error_text());
  }
  return ok_status();
}

Status remove_path_at(const std::string& path) {
  struct stat info;
  if (::lstat(path.c_str(), &info) != 0) return make_error(last_os_error_text());
  if (S_ISDIR(info.st_mode)) {
    // remove_all removes symbolic links inside as links.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    if (error) return make_error(os_error_text(error));
    return ok_status();
  }
  if (::unlink(path.c_str()) != 0) return make_error(last_os_error_text());
  return ok_status();
}

Result<std::string> copy_file_into(const std::string& source, const std::string& destination_dir) {
  Result<std::string> destination = unique_destination_path(destination_dir, source);
  if (!destination) return destination;
  if (Status copied = copy_file_create_new(source, *destination); !copied) {
    return std::move(copied).take_error();
  }
  return lossy_utf8(*destination);
}

Result<std::string> move_file_into(const std::string& source, const std::string& destination_dir) {
  Result<std::string> destination = unique_destination_path(destination_dir, source);
  if (!destination) return destination;
  if (rename_no_replace(source, *destination) == 0) return lossy_utf8(*destination);
  if (Status copied = copy_file_create_new(source, *destination); !copied) {
    return std::move(copied).take_error();
  }
  if (::unlink(source.c_str()) != 0) {
    const std::string failure = last_os_error_text();
    ::unlink(destination->c_str());
    return make_error(failure);
  }
  return lossy_utf8(*destination);
}

Result<std::string> copy_file_into_strict(const std::string& source,
                                          const std::string& destination_dir) {
  std::optional<std::string> name = path_file_name(source);
  if (!name) return make_error("invalid_source_file");
  const std::string destination = join_path(destination_dir, *name);
  if (path_exists(destination) || same_path_components(destination, source)) {
    return make_error("file_exists");
  }
  if (Status copied = copy_file_create_new(source, destination); !copied) {
    return std::move(copied).take_error();
  }
  return lossy_utf8(destination);
}

Result<std::string> copy_file_into_overwrite(const std::string& source,
                                             const std::string& destination_dir) {
  std::optional<std::string> name = path_file_name(source);
  if (!name) return make_error("invalid_source_file");
  const std::string destination = join_path(destination_dir, *name);
  if (same_path_components(destination, source)) return make_error("invalid_source_file");

  Result<RegularFile> source_file = open_copy_source(source);
  if (!source_file) return std::move(source_file).take_error();
  const UniqueFd& source_fd = source_file->fd;
  Result<TemporaryFile> temporary = temporary_file_path(destination, 0600);
  if (!temporary) return std::move(temporary).take_error();
  const std::string temporary_path = temporary->path;

  Status copied = copy_contents_and_mode(source_fd.get(), temporary->fd.get());
  if (copied && ::close(temporary->fd.release()) != 0) copied = make_error(last_os_error_text());
  if (copied && ::rename(temporary_path.c_str(), destination.c_str()) != 0) {
    copied = make_error(last_os_error_text());
  }
  if (!copied) {
    temporary->fd.reset();
    ::unlink(temporary_path.c_str());
    return std::move(copied).take_error();
  }
  if (Status synced = sync_folder(path_parent(destination).value_or("")); !synced) {
    return std::move(synced).take_error();
  }
  return lossy_utf8(destination);
}

}  // namespace vorlane
