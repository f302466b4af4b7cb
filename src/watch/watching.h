// Watching the open documents' files and the workspace folders, and telling
// the page about changes through the "file-changed" and "dir-changed"
// events.
//
// At most one watcher of each kind runs; each call with a new list replaces
// it. The handlers run on the watcher's thread and touch nothing of the
// application state: the file handler owns a copy of the watched paths,
// both own only a pointer to the shell, which outlives every watcher.
#pragma once

#include <string>
#include <vector>

#include "base/result.h"
#include "core/app_state.h"
#include "core/shell_host.h"

namespace vorlane::watch {

// Replaces the file watch by one on `paths`. A list equal to the last one
// (same strings in the same order) changes nothing. Otherwise the parent
// folder of each path that exists is watched (not recursively); missing
// parents are skipped. A change to a watched path sends "file-changed" with
// that path exactly as given, once per occurrence in `paths`. On failure
// (the watcher's error text) the previous watcher and list stay.
Status watch_files(AppState& state, ShellHost& shell, const std::vector<std::string>& paths);

// Stops the file watch and forgets its list; never fails.
void unwatch_files(AppState& state);

// Replaces the folder watch by a recursive one on each of `paths`. A list
// equal to the last one changes nothing. The previous watcher stops first.
// Each change sends "dir-changed" with its path ("" when it has none). The
// first path that cannot be watched fails the call with the watcher's error
// text; then no folder watch runs and the remembered list is cleared, so
// that asking again for the same folders sets the watch up anew.
Status watch_folders(AppState& state, ShellHost& shell, const std::vector<std::string>& paths);

// Stops the folder watch and forgets its list; never fails.
void unwatch_folders(AppState& state);

}  // namespace vorlane::watch
