#include "update/install_support.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "base/path_parts.h"

namespace vorlane::update {

bool can_update_in_place(const std::string& executable) {
  if (executable.empty()) return false;
  struct stat info {};
  if (::stat(executable.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (info.st_uid != ::geteuid()) return false;
  const std::string folder = folder_of(executable);
  // The effective ids decide, as they do for the rename; a read-only mount
  // answers EROFS here even for root, whom the mode bits do not stop.
  if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct statvfs mount {};
  if (::statvfs(folder.c_str(), &mount) != 0 || (mount.f_flag & ST_RDONLY) != 0) return false;
  return true;
}

}  // namespace vorlane::update

namespace vorlane::update {

std::string folder_of(const std::string& path) {
  const auto parent = path_parent(path);
  return parent && !parent->empty() ? *parent : std::string(".");
}

}  // namespace vorlane::update
