#include "export/unfinished_exports.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <system_error>

#include "base/atomic_write.h"
#include "base/path_parts.h"

namespace vorlane {
namespace {

constexpr std::string_view kRecordSuffix = ".exports";
constexpr std::string_view kMagicLine = "vorlane unfinished exports 1";

// The kernel's id of this boot: a process of another boot runs no more.
std::string boot_id() {
  std::ifstream in("/proc/sys/kernel/random/boot_id");
  std::string id;
  std::getline(in, id);
  return id;
}

std::string record_path(const std::string& folder, pid_t pid) {
  return join_path(folder, std::to_string(pid) + std::string(kRecordSuffix));
}

// A path on one line: backslash and line feed escaped.
std::string escaped(std::string_view path) {
  std::string line;
  for (const char c : path) {
    if (c == '\\') {
      line += "\\\\";
    } else if (c == '\n') {
      line += "\\n";
    } else {
      line += c;
    }
  }
  return line;
}

std::string unescaped(std::string_view line) {
  std::string path;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\' && i + 1 < line.size()) {
      path += line[++i] == 'n' ? '\n' : line[i];
    } else {
      path += line[i];
    }
  }
  return path;
}

// The process id a record's file name carries, or 0.
pid_t record_pid(std::string_view name) {
  if (!name.ends_with(kRecordSuffix)) return 0;
  const std::string_view digits = name.substr(0, name.size() - kRecordSuffix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  if (error != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

bool still_running(pid_t pid, std::string_view record_boot) {
  if (pid == ::getpid() || record_boot != boot_id()) return false;
  return ::kill(pid, 0) == 0 || errno == EPERM;
}

// Whether `name` is one of process `pid`'s temporary names:
// "." + something + ".vorlane-" + pid + "-" + digits + ".tmp".
bool is_temporary_name_of(std::string_view name, pid_t pid) {
  const std::string middle = ".vorlane-" + std::to_string(pid) + "-";
  if (!name.starts_with('.') || !name.ends_with(".tmp")) return false;
  const std::size_t at = name.rfind(middle);
  if (at == std::string_view::npos || at < 2) return false;
  const std::string_view number =
      name.substr(at + middle.size(), name.size() - 4 - at - middle.size());
  if (number.empty()) return false;
  for (const char c : number) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Removes the files of the dead process `pid` that its record names.
void remove_named_files(pid_t pid, std::istream& lines, std::vector<std::string>& removed) {
  std::string line;
  while (std::getline(lines, line)) {
    const std::string path = unescaped(line);
    const std::size_t slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash == std::string::npos) continue;
    if (!is_temporary_name_of(std::string_view(path).substr(slash + 1), pid)) continue;
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    if (::unlink(path.c_str()) == 0) removed.push_back(path);
  }
}

}  // namespace

std::string unfinished_exports_folder(const AppPaths& paths) {
  if (paths.state_dir.empty()) return "";
  return join_path(paths.state_dir, "unfinished-exports");
}

void record_unfinished_exports(const std::string& folder,
                               const std::vector<std::string>& temporaries) {
  if (folder.empty()) return;
  const std::string record = record_path(folder, ::getpid());
  if (temporaries.empty()) {
    ::unlink(record.c_str());
    return;
  }
  std::string text = std::string(kMagicLine) + "\n" + boot_id() + "\n";
  for (const std::string& path : temporaries) text += escaped(path) + "\n";
  // The state folder may not exist yet: the folders above are made as
  // usual, the record's own private.
  if (std::optional<std::string> parent = path_parent(folder); parent && !parent->empty()) {
    std::error_code ignored;
    std::filesystem::create_directories(*parent, ignored);
  }
  ::mkdir(folder.c_str(), 0700);
  (void)write_file_atomically(record, text, 0600);
}

std::vector<std::string> remove_unfinished_exports(const std::string& folder) {
  std::vector<std::string> removed;
  if (folder.empty()) return removed;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return removed;
  std::vector<std::pair<pid_t, std::string>> records;
  while (const dirent* entry = ::readdir(dir)) {
    if (const pid_t pid = record_pid(entry->d_name)) {
      records.emplace_back(pid, join_path(folder, entry->d_name));
    }
  }
  ::closedir(dir);
  for (const auto& [pid, record] : records) {
    std::ifstream in(record);
    std::string magic;
    std::string boot;
    if (!std::getline(in, magic) || magic != kMagicLine || !std::getline(in, boot)) continue;
    if (still_running(pid, boot)) continue;
    remove_named_files(pid, in, removed);
    ::unlink(record.c_str());
  }
  return removed;
}

}  // namespace vorlane
