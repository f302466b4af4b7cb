#include "watch/inotify_watcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <set>
#include <utility>

#include "base/os_error.h"
#include "base/path_parts.h"

namespace vorlane::watch {
namespace {

// Everything that changes a name or the bytes or metadata behind it; reads,
// opens and closes are of no interest to either handler.
constexpr std::uint32_t kWatchMask = IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                     IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF;

ChangeKind kind_of(std::uint32_t mask) {
  if (mask & IN_CREATE) return ChangeKind::kCreate;
  if (mask & (IN_DELETE | IN_DELETE_SELF)) return ChangeKind::kRemove;
  if (mask & (IN_MODIFY | IN_ATTRIB | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF))
    return ChangeKind::kModify;
  if (mask & (IN_ACCESS | IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) return ChangeKind::kAccess;
  return ChangeKind::kOther;
}

bool is_folder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool is_inside(const std::string& path, const std::string& folder) {
  if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) return false;
  return folder.back() == '/' || path[folder.size()] == '/';
}

}  // namespace

Result<std::unique_ptr<InotifyWatcher>> InotifyWatcher::create(ChangeHandler handler) {
  UniqueFd inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!inotify.valid()) return make_error(last_os_error_text());
  UniqueFd wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake.valid()) return make_error(last_os_error_text());
  try {
    return std::unique_ptr<InotifyWatcher>(
        new InotifyWatcher(std::move(inotify), std::move(wake), std::move(handler)));
  } catch (const std::system_error& e) {
    // The thread could not be started.
    return make_error(os_error_text(e.code()));
  }
}

InotifyWatcher::InotifyWatcher(UniqueFd inotify, UniqueFd wake, ChangeHandler handler)
    : inotify_(std::move(inotify)), wake_(std::move(wake)), handler_(std::move(handler)) {
  thread_ = std::thread([this] { run(); });
}

InotifyWatcher::~InotifyWatcher() {
  const std::uint64_t one = 1;
  // The eventfd counter cannot overflow from one write, so this succeeds.
  [[maybe_unused]] auto written = ::write(wake_.get(), &one, sizeof one);
  if (thread_.joinable()) thread_.join();
}

Status InotifyWatcher::add_watch(const std::string& path, bool recursive) {
  const bool tree = recursive && is_folder(path);
  if (int error = add_single(path, tree); error != 0) {
    // inotify reports its per-user watch limit as ENOSPC, whose usual text
    // would send the user looking for disk space.
    if (error == ENOSPC)
      return make_error("the system's limit of inotify watches is reached (os error 28)");
    return make_error(os_error_text(error));
  }
  if (tree) add_tree(path, nullptr);
  return ok_status();
}

int InotifyWatcher::add_single(const std::string& path, bool recursive) {
  std::lock_guard lock(mutex_);
  int descriptor = ::inotify_add_watch(inotify_.get(), path.c_str(), kWatchMask);
  if (descriptor < 0) return errno;
  by_descriptor_[descriptor] = Entry{path, recursive};
  by_path_[path] = descriptor;
  return 0;
}

void InotifyWatcher::add_tree(const std::string& root, std::vector<std::string>* report) {
  namespace fs = std::filesystem;
  // Links are followed, so a link back to an ancestor would loop without
  // this record of the folders already seen.
  std::set<std::pair<dev_t, ino_t>> seen;
  auto first_visit = [&seen](const std::string& folder) {
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && seen.emplace(info.st_dev, info.st_ino).second;
  };
  std::vector<std::string> pending{root};
  first_visit(root);
  while (!pending.empty()) {
    std::string folder = std::move(pending.back());
    pending.pop_back();
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
      std::string path = join_path(folder, it->path().filename().string());
      if (report != nullptr) report->push_back(path);
      std::error_code kind_error;
      if (!it->is_directory(kind_error) || !first_visit(path)) continue;
      if (add_single(path, true) == 0) pending.push_back(std::move(path));
    }
  }
}

void InotifyWatcher::remove_tree(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (auto it = by_path_.lower_bound(path); it != by_path_.end();) {
    if (it->first != path && !is_inside(it->first, path)) break;
    ::inotify_rm_watch(inotify_.get(), it->second);
    by_descriptor_.erase(it->second);
    it = by_path_.erase(it);
  }
}

void InotifyWatcher::run() {
  alignas(struct inotify_event) char buffer[64 * 1024];
  pollfd fds[2] = {{inotify_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
  while (true) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    while (true) {
      ssize_t size = ::read(inotify_.get(), buffer, sizeof buffer);
      if (size <= 0) break;
      handle_events(buffer, static_cast<std::size_t>(size));
    }
  }
}

void InotifyWatcher::handle_events(const char* data, std::size_t size) {
  std::size_t offset = 0;
  while (offset + sizeof(inotify_event) <= size) {
    const auto* event = reinterpret_cast<const inotify_event*>(data + offset);
    offset += sizeof(inotify_event) + event->len;

    if (event->mask & IN_Q_OVERFLOW) {
      handler_(Change{ChangeKind::kOther, {}});
      continue;
    }
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      auto found = by_descriptor_.find(event->wd);
      if (found == by_descriptor_.end()) continue;
      entry = found->second;
      if (event->mask & IN_IGNORED) {
        // The watched folder itself is gone (or was unwatched).
        auto by_path = by_path_.find(entry.path);
        if (by_path != by_path_.end() && by_path->second == event->wd) by_path_.erase(by_path);
        by_descriptor_.erase(found);
        continue;
      }
    }
    std::string path = event->len > 0 ? join_path(entry.path, event->name) : entry.path;

    std::vector<std::string> created_inside;
    if (entry.recursive && event->len > 0 && (event->mask & IN_ISDIR)) {
      if (event->mask & (IN_CREATE | IN_MOVED_TO)) {
        if (add_single(path, true) == 0) add_tree(path, &created_inside);
      } else if (event->mask & IN_MOVED_FROM) {
        remove_tree(path);
      }
    }

    handler_(Change{kind_of(event->mask), {path}});
    for (auto& inner : created_inside) handler_(Change{ChangeKind::kCreate, {std::move(inner)}});
  }
}

}  // namespace vorlane::watch
