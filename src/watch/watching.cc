#include "watch/watching.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>

#include "documents/path_parts.h"
#include "watch/inotify_watcher.h"
#include "watch/lossy_utf8.h"

namespace vorlane::watch {
namespace {

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool reaches_page(ChangeKind kind) {
  return kind != ChangeKind::kAccess && kind != ChangeKind::kOther;
}

// The components of `path` after the root: empty pieces and "." dropped.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view part = path.substr(start, end - start);
    if (!part.empty() && part != ".") parts.push_back(part);
    start = end + 1;
  }
  return parts;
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

bool list_equals(Locked<std::vector<std::string>>& list, const std::vector<std::string>& paths) {
  std::lock_guard lock(list.mutex);
  return list.value == paths;
}

}  // namespace

bool same_components(std::string_view a, std::string_view b) {
  const bool a_absolute = !a.empty() && a.front() == '/';
  const bool b_absolute = !b.empty() && b.front() == '/';
  return a_absolute == b_absolute && components(a) == components(b);
}

Status watch_files(AppState& state, ShellHost& shell, const std::vector<std::string>& paths) {
  if (list_equals(state.watched_files, paths)) return ok_status();

  std::lock_guard watcher_lock(state.file_watcher.mutex);
  auto created = InotifyWatcher::create([shell = &shell, watched = paths](const Change& change) {
    if (!reaches_page(change.kind)) return;
    for (const auto& path : watched) {
      const bool hit = std::any_of(change.paths.begin(), change.paths.end(),
                                   [&](const std::string& p) { return same_components(p, path); });
      if (hit) shell->emit("file-changed", Json(path));
    }
  });
  if (!created) return std::move(created).take_error();
  auto watcher = std::move(created).value();
  for (const auto& folder : parent_folders(paths)) {
    if (!is_folder(folder)) continue;
    if (auto added = watcher->add_watch(folder, false); !added) return added;
  }
  // The old watcher keeps running until here, so no change is missed while
  // the new one is set up.
  state.file_watcher.value = std::move(watcher);
  std::lock_guard list_lock(state.watched_files.mutex);
  state.watched_files.value = paths;
  return ok_status();
}

void unwatch_files(AppState& state) {
  {
    std::lock_guard lock(state.file_watcher.mutex);
    state.file_watcher.value.reset();
  }
  std::lock_guard lock(state.watched_files.mutex);
  state.watched_files.value.clear();
}

Status watch_folders(AppState& state, ShellHost& shell, const std::vector<std::string>& paths) {
  if (list_equals(state.watched_dirs, paths)) return ok_status();

  std::lock_guard watcher_lock(state.dir_watcher.mutex);
  state.dir_watcher.value.reset();
  // Without a watcher the remembered list would no longer describe what is
  // watched, and the next call with the same list would be skipped.
  auto forget_list = [&state] {
    std::lock_guard list_lock(state.watched_dirs.mutex);
    state.watched_dirs.value.clear();
  };
  auto created = InotifyWatcher::create([shell = &shell](const Change& change) {
    if (!reaches_page(change.kind)) return;
    shell->emit("dir-changed",
                Json(change.paths.empty() ? std::string() : lossy_utf8(change.paths.front())));
  });
  if (!created) {
    forget_list();
    return std::move(created).take_error();
  }
  auto watcher = std::move(created).value();
  for (const auto& path : paths) {
    if (auto added = watcher->add_watch(path, true); !added) {
      forget_list();
      return added;
    }
  }
  state.dir_watcher.value = std::move(watcher);
  std::lock_guard list_lock(state.watched_dirs.mutex);
  state.watched_dirs.value = paths;
  return ok_status();
}

void unwatch_folders(AppState& state) {
  {
    std::lock_guard lock(state.dir_watcher.mutex);
    state.dir_watcher.value.reset();
  }
  std::lock_guard lock(state.watched_dirs.mutex);
  state.watched_dirs.value.clear();
}

}  // namespace vorlane::watch
