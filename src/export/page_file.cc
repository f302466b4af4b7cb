#include "export/page_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/unique_fd.h"
#include "export/unfinished_exports.h"

namespace vorlane {

struct PageFiles::OpenPage {
  std::string owner;
  std::string destination;
  std::string temporary;
  UniqueFd fd;
  // Held while a piece is written or the page finished: the calls of one
  // page may run on different worker threads.
  std::mutex mutex;
};

namespace {

bool is_special_file(const std::string& path) {
  struct stat target;
  return ::lstat(path.c_str(), &target) == 0 &&
         (S_ISCHR(target.st_mode) || S_ISBLK(target.st_mode) || S_ISFIFO(target.st_mode) ||
          S_ISSOCK(target.st_mode));
}

}  // namespace

PageFiles::~PageFiles() {
  for (auto& [handle, page] : pages_) {
    page->fd.reset();
    ::unlink(page->temporary.c_str());
  }
  pages_.clear();
  update_record();
}

void PageFiles::update_record() {
  std::lock_guard record_lock(record_mutex_);
  std::vector<std::string> temporaries;
  std::string folder;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [handle, page] : pages_) temporaries.push_back(page->temporary);
    folder = record_folder_;
  }
  record_unfinished_exports(folder, temporaries);
}

// Keeps (renames over its destination) or removes the temporary file of
// `page`, which no handle names any more.
Status PageFiles::finish_page(OpenPage& page, bool keep) {
  std::lock_guard lock(page.mutex);
  auto discard = [&](Status status) {
    page.fd.reset();
    ::unlink(page.temporary.c_str());
    return status;
  };
  if (!keep) return discard(ok_status());
  if (::fsync(page.fd.get()) != 0) return discard(make_error(last_os_error_text()));
  if (::close(page.fd.release()) != 0) return discard(make_error(last_os_error_text()));
  // What appeared at the destination meanwhile is checked again, as on open.
  if (is_special_file(page.destination)) return discard(make_error("not_a_regular_file"));
  if (::rename(page.temporary.c_str(), page.destination.c_str()) != 0)
    return discard(make_error(last_os_error_text()));
  return sync_folder(path_parent(page.destination).value_or(""));
}

Result<std::string> PageFiles::open(const std::string& owner, const std::string& path,
                                    const std::string& record_folder) {
  if (is_special_file(path)) return make_error("not_a_regular_file");
  std::optional<std::string> folder = path_parent(path);
  if (folder && !folder->empty()) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) return make_error(os_error_text(error));
  }
  Result<TemporaryFile> temporary = temporary_file_path(path);
  if (!temporary) return std::move(temporary).take_error();
  struct stat existing;
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    const mode_t kept = existing.st_mode & 0777 & (static_cast<mode_t>(kDefaultFileMode) | 0111);
    if (::fchmod(temporary->fd.get(), kept) != 0) {
      std::string text = last_os_error_text();
      temporary->fd.reset();
      ::unlink(temporary->path.c_str());
      return make_error(std::move(text));
    }
  }
  auto page = std::make_shared<OpenPage>();
  page->owner = owner;
  page->destination = path;
  // The record is read from another working folder.
  std::error_code ignored;
  page->temporary = std::filesystem::absolute(temporary->path, ignored).string();
  if (page->temporary.empty()) page->temporary = std::move(temporary->path);
  page->fd = std::move(temporary->fd);
  std::string handle;
  {
    std::lock_guard lock(mutex_);
    handle = std::to_string(++last_handle_);
    pages_.emplace(handle, std::move(page));
    if (!record_folder.empty()) record_folder_ = record_folder;
  }
  update_record();
  return handle;
}

Status PageFiles::append(const std::string& handle, std::string_view bytes) {
  std::shared_ptr<OpenPage> page;
  {
    std::lock_guard lock(mutex_);
    auto found = pages_.find(handle);
    if (found == pages_.end()) return make_error("export_file_unknown");
    page = found->second;
  }
  std::lock_guard lock(page->mutex);
  // A page finished meanwhile by another call has no file any more.
  if (!page->fd.valid()) return make_error("export_file_unknown");
  return write_all(page->fd.get(), bytes);
}

Status PageFiles::finish(const std::string& handle, bool keep) {
  std::shared_ptr<OpenPage> page;
  {
    std::lock_guard lock(mutex_);
    auto found = pages_.find(handle);
    if (found == pages_.end()) return make_error("export_file_unknown");
    page = std::move(found->second);
    pages_.erase(found);
  }
  Status finished = finish_page(*page, keep);
  update_record();
  return finished;
}

void PageFiles::abandon(const std::string& owner) {
  std::vector<std::shared_ptr<OpenPage>> abandoned;
  {
    std::lock_guard lock(mutex_);
    for (auto page = pages_.begin(); page != pages_.end();) {
      if (page->second->owner == owner) {
        abandoned.push_back(std::move(page->second));
        page = pages_.erase(page);
      } else {
        ++page;
      }
    }
  }
  for (const auto& page : abandoned) {
    // A piece being written ends first; a later one finds no file.
    std::lock_guard lock(page->mutex);
    page->fd.reset();
    ::unlink(page->temporary.c_str());
  }
  if (!abandoned.empty()) update_record();
}

PageFiles& page_files() {
  static PageFiles files;
  return files;
}

}  // namespace vorlane
