#include "base/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "base/os_error.h"
#include "base/path_parts.h"

namespace vorlane {
namespace {

// True when `path` is still the private folder this process made: a real
// folder (not a link), owned by this user, that nobody else may enter.
bool still_private(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

// Removes the entries of the folder `path` (not descending into folders,
// never following links) and then the folder.
void remove_folder_and_files(const std::string& path) {
  const int folder = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folder >= 0) {
    if (DIR* entries = ::fdopendir(folder)) {
      std::vector<std::string> names;
      while (const dirent* entry = ::readdir(entries)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
      }
      for (const std::string& name : names) ::unlinkat(dirfd(entries), name.c_str(), 0);
      ::closedir(entries);  // closes `folder` too
    } else {
      ::close(folder);
    }
  }
  ::rmdir(path.c_str());
}

struct FolderRegistry {
  std::mutex mutex;
  std::map<std::string, std::unique_ptr<PrivateFolder>> folders;
};

// Never destroyed: worker threads may still reach a folder while the
// process exits.
FolderRegistry& registry() {
  static auto* folders = new FolderRegistry;
  return *folders;
}

void remove_process_folders() {
  FolderRegistry& folders = registry();
  std::lock_guard lock(folders.mutex);
  for (auto& [base, folder] : folders.folders) folder->remove();
}

}  // namespace

PrivateFolder::PrivateFolder(std::string base, std::string prefix)
    : base_(std::move(base)), prefix_(std::move(prefix)) {}

PrivateFolder::~PrivateFolder() { remove(); }

Result<std::string> PrivateFolder::path() {
  std::lock_guard lock(mutex_);
  if (!path_.empty() && owner_pid_ == ::getpid() && still_private(path_)) return path_;
  std::string name = join_path(base_, prefix_ + "XXXXXX");
  if (::mkdtemp(name.data()) == nullptr) return make_error(last_os_error_text());
  path_ = std::move(name);
  owner_pid_ = ::getpid();
  return path_;
}

void PrivateFolder::remove() {
  std::lock_guard lock(mutex_);
  // A folder inherited across fork belongs to the parent.
  if (path_.empty() || owner_pid_ != ::getpid()) return;
  if (still_private(path_)) remove_folder_and_files(path_);
  path_.clear();
}

std::string private_folder_base(const std::string& runtime_dir, const std::string& temp_dir) {
  struct stat info {};
  if (!runtime_dir.empty() && runtime_dir.front() == '/' &&
      ::stat(runtime_dir.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    return runtime_dir;
  }
  return temp_dir;
}

PrivateFolder& process_private_folder(const std::string& base) {
  FolderRegistry& folders = registry();
  std::lock_guard lock(folders.mutex);
  if (folders.folders.empty()) std::atexit(&remove_process_folders);
  auto& folder = folders.folders[base];
  if (!folder) folder = std::make_unique<PrivateFolder>(base, "vorlane-");
  return *folder;
}

}  // namespace vorlane
