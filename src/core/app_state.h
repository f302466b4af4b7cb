// The application state shared by the commands, and the process-wide tables
// that live beside it.
//
// AppState holds five parts, each behind its own lock. When a watcher and
// its list are both needed, the watcher is locked first and released last;
// `startup_file` is never held together with another part.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/counter.h"

namespace vorlane {

// A running file-system watch; stopping happens in the destructor, so
// resetting the owning pointer stops it. Defined by the watch module.
class Watcher {
 public:
  virtual ~Watcher() = default;
};

// A value guarded by its own mutex.
template <typename T>
struct Locked {
  std::mutex mutex;
  T value{};
};

struct StartupFile {
  // A path the page has not fetched yet.
  std::optional<std::string> pending_path;
  // False until the page's first get_startup_file call; never reset.
  bool frontend_ready = false;
};

struct AppState {
  Locked<std::vector<std::string>> watched_files;
  Locked<std::vector<std::string>> watched_dirs;
  Locked<std::unique_ptr<Watcher>> file_watcher;
  Locked<std::unique_ptr<Watcher>> dir_watcher;
  Locked<StartupFile> startup_file;
};

// One diagram or formula to show enlarged in a viewer window.
struct PreviewData {
  std::string kind;
  std::string source;
  std::string locale;
  std::string theme;
};

// Data of open viewer windows keyed by window label.
Locked<std::map<std::string, PreviewData>>& preview_store();

// Process-wide counters; the first value each hands out is 1.
std::atomic<std::uint64_t>& preview_window_counter();
std::atomic<std::uint64_t>& pdf_export_counter();

}  // namespace vorlane
