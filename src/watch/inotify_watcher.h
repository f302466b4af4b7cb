// A file-system watcher on inotify with a thread of its own.
//
// The watcher reports each change the kernel announces as one Change (its
// kind and the path it concerns) to a handler that runs on the watcher's
// thread. Watches are added by path, either on that path alone or on a
// whole folder tree; a tree watch follows new sub-folders as they appear
// (created or moved in) and lets go of those moved away. Destroying the
// watcher wakes its thread, joins it and closes every descriptor, so after
// the destructor returns the handler is never called again.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "base/unique_fd.h"
#include "core/app_state.h"

namespace vorlane::watch {

// What happened, in the coarse kinds the handlers filter on. The kernel's
// reads, opens and closes are access; a lost-events notice is other.
enum class ChangeKind { kAny, kAccess, kCreate, kModify, kRemove, kOther };

struct Change {
  ChangeKind kind = ChangeKind::kAny;
  // The paths the change concerns, built from the watched path as it was
  // given plus the entry's name; empty for a change without a path.
  std::vector<std::string> paths;
};

// Runs on the watcher's thread, one call at a time.
using ChangeHandler = std::function<void(const Change&)>;

class InotifyWatcher final : public Watcher {
 public:
  // Opens the inotify instance and starts the thread; the error is the
  // operating system's text (for example when the per-user instance limit
  // is reached).
  static Result<std::unique_ptr<InotifyWatcher>> create(ChangeHandler handler);

  ~InotifyWatcher() override;
  InotifyWatcher(const InotifyWatcher&) = delete;
  InotifyWatcher& operator=(const InotifyWatcher&) = delete;

  // Watches `path`, following symbolic links. Without `recursive`, only
  // the path itself (a folder's direct entries, or one file) is watched.
  // With it, a folder is watched together with every folder below it;
  // sub-folders that cannot be watched (no permission, gone meanwhile) are
  // skipped, and a path that is not a folder is watched alone. Errors are
  // the operating system's text for the path itself (a missing path, no
  // permission), or a plain statement of the per-user watch limit.
  Status add_watch(const std::string& path, bool recursive);

 private:
  struct Entry {
    std::string path;
    bool recursive = false;
  };

  InotifyWatcher(UniqueFd inotify, UniqueFd wake, ChangeHandler handler);

  // Adds one inotify watch and records it; the errno of a failure.
  int add_single(const std::string& path, bool recursive);
  // Adds watches on every folder below `root` (itself already watched) and,
  // when `report` is set, collects each entry found as a creation: entries
  // made inside a new folder before its watch existed are reported too.
  void add_tree(const std::string& root, std::vector<std::string>* report);
  // Forgets the watches on `path` and every folder below it.
  void remove_tree(const std::string& path);

  void run();
  void handle_events(const char* data, std::size_t size);

  UniqueFd inotify_;
  UniqueFd wake_;
  ChangeHandler handler_;
  std::mutex mutex_;  // guards the two tables below
  std::unordered_map<int, Entry> by_descriptor_;
  std::map<std::string, int> by_path_;
  std::thread thread_;
};

}  // namespace vorlane::watch
