#include "watch/watching.h"

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "base/path_parts.h"
#include "base/utf8.h"
#include "watch/inotify_watcher.h"

namespace vorlane::watch {
namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool reaches_page(ChangeKind kind) {
  return kind != ChangeKind::kAccess && kind != ChangeKind::kOther;
}

// The distinct parent folders of `paths`, in the order first seen.
std::vector<std::string> parent_folders(const std::vector<std::string>& paths) {
  std::vector<std::string> parents;
  for (const auto& path : paths) {
    auto parent = path_parent(path);
    if (!parent || parent->empty()) continue;
    if (std::find(parents.begin(), parents.end(), *parent) == parents.end())
      parents.push_back(std::move(*parent));
  }
  return parents;
}

// One watched path, watched alone or with every folder below it.
struct WatchTarget {
  std::string path;
  bool recursive;
};

// What becomes of the running watcher while a new one is set up.
enum class Replacement {
  // It keeps running until the new one is complete, so no change is missed
  // meanwhile; a failure leaves it and its list in place.
  kKeepUntilReady,
  // It stops first, so the old and the new tree watches never count against
  // the per-user watch limit at once. Without a watcher the remembered list
  // would no longer describe what is watched, and the next call with the
  // same list would be skipped, so a failure also forgets the list.
  kStopFirst,
};

// The body both watches share: unless `paths` equals the remembered list,
// starts a watcher with `handler` on `targets` and, once every target is
// watched, puts it and `paths` in place of the old ones. The watcher is
// locked before the list, as AppState requires.
Status replace_watch(Locked<std::unique_ptr<Watcher>>& slot, Locked<std::vector<std::string>>& list,
                     const std::vector<std::string>& paths, Replacement replacement,
                     const std::function<std::vector<WatchTarget>()>& targets,
                     ChangeHandler handler) {
  {
    std::lock_guard list_lock(list.mutex);
    if (list.value == paths) return ok_status();
  }

  std::lock_guard watcher_lock(slot.mutex);
  if (replacement == Replacement::kStopFirst) slot.value.reset();
  auto fail = [&](Status error) {
    if (replacement == Replacement::kStopFirst) {
      std::lock_guard list_lock(list.mutex);
      list.value.clear();
    }
    return error;
  };
  auto created = InotifyWatcher::create(std::move(handler));
  if (!created) return fail(std::move(created).take_error());
  auto watcher = std::move(created).value();
  for (const auto& target : targets()) {
    if (auto added = watcher->add_watch(target.path, target.recursive); !added) return fail(added);
  }
  slot.value = std::move(watcher);
  std::lock_guard list_lock(list.mutex);
  list.value = paths;
  return ok_status();
}

void stop_watch(Locked<std::unique_ptr<Watcher>>& slot, Locked<std::vector<std::string>>& list) {
  {
    std::lock_guard lock(slot.mutex);
    slot.value.reset();
  }
  std::lock_guard lock(list.mutex);
  list.value.clear();
}

}  // namespace

Status watch_files(AppState& state, ShellHost& shell, const std::vector<std::string>& paths) {
  auto targets = [&paths] {
    std::vector<WatchTarget> folders;
    for (auto& folder : parent_folders(paths)) {
      if (is_folder(folder)) folders.push_back({std::move(folder), false});
    }
    return folders;
  };
  return replace_watch(
      state.file_watcher, state.watched_files, paths, Replacement::kKeepUntilReady, targets,
      [shell = &shell, watched = paths](const Change& change) {
        if (!reaches_page(change.kind)) return;
        for (const auto& path : watched) {
          const bool hit = std::any_of(
              change.paths.begin(), change.paths.end(),
              [&](const std::string& changed) { return same_path_components(changed, path); });
          if (hit) shell->emit("file-changed", Json(path));
        }
      });
}

void unwatch_files(AppState& state) { stop_watch(state.file_watcher, state.watched_files); }

Status watch_folders(AppState& state, ShellHost& shell, const std::vector<std::string>& paths) {
  auto targets = [&paths] {
    std::vector<WatchTarget> folders;
    for (const auto& path : paths) folders.push_back({path, true});
    return folders;
  };
  return replace_watch(
      state.dir_watcher, state.watched_dirs, paths, Replacement::kStopFirst, targets,
      [shell = &shell](const Change& change) {
        if (!reaches_page(change.kind)) return;
        shell->emit("dir-changed",
                    Json(change.paths.empty() ? std::string() : lossy_utf8(change.paths.front())));
      });
}

void unwatch_folders(AppState& state) { stop_watch(state.dir_watcher, state.watched_dirs); }

}  // namespace vorlane::watch
