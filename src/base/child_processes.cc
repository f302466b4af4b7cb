#include "base/child_processes.h"

#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace vorlane {
namespace {

// What this module reads of /proc/<pid>/stat.
struct StatFields {
  std::string name;
  char state = '?';
  pid_t parent = 0;
  std::uint64_t processor_ticks = 0;
  std::uint64_t start_ticks = 0;
};

// Parses the text of /proc/<pid>/stat: "pid (name) state ppid ...". The
// name may hold spaces and parentheses, so the fields are counted from the
// last ')'. std::nullopt for a text that does not have that form.
std::optional<StatFields> parse_stat(std::string_view text) {
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  StatFields fields;
  fields.name = std::string(text.substr(open + 1, close - open - 1));
  // Field 3 (the state) follows ") "; the numbers wanted are fields 4
  // (parent), 14 and 15 (user and system time) and 22 (start time).
  std::string_view rest = text.substr(close + 1);
  std::uint64_t user = 0;
  std::uint64_t system = 0;
  bool parent_read = false;
  bool start_read = false;
  for (int field = 3; field <= 22; ++field) {
    const std::size_t begin = rest.find_first_not_of(' ');
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find(' '), rest.size());
    const std::string_view value = rest.substr(0, end);
    rest.remove_prefix(end);
    auto read = [&value](auto& into) {
      auto [ptr, error] = std::from_chars(value.data(), value.data() + value.size(), into);
      return error == std::errc() && ptr == value.data() + value.size();
    };
    if (field == 3) fields.state = value.empty() ? '?' : value.front();
    if (field == 4) parent_read = read(fields.parent);
    if (field == 14 && !read(user)) return std::nullopt;
    if (field == 15 && !read(system)) return std::nullopt;
    if (field == 22) start_read = read(fields.start_ticks);
  }
  if (!parent_read || !start_read) return std::nullopt;
  fields.processor_ticks = user + system;
  return fields;
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

std::optional<StatFields> read_stat(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  if (!file) return std::nullopt;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  return parse_stat(text);
}

}  // namespace

std::uint64_t ticks_since_boot() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  const auto per_second = static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK));
  return static_cast<std::uint64_t>(now.tv_sec) * per_second +
         static_cast<std::uint64_t>(now.tv_nsec) * per_second / 1'000'000'000u;
}

std::vector<ProcessStamp> child_processes_named(pid_t parent, std::string_view name,
                                                std::uint64_t started_since) {
  std::vector<ProcessStamp> found;
  std::unique_ptr<DIR, DirCloser> proc(::opendir("/proc"));
  if (!proc) return found;
  while (const dirent* entry = ::readdir(proc.get())) {
    pid_t pid = 0;
    const std::string_view entry_name(entry->d_name);
    auto [end, error] =
        std::from_chars(entry_name.data(), entry_name.data() + entry_name.size(), pid);
    if (error != std::errc() || end != entry_name.data() + entry_name.size()) continue;
    std::optional<StatFields> stat = read_stat(pid);
    if (!stat || stat->parent != parent || stat->name != name || stat->state == 'Z' ||
        stat->start_ticks < started_since)
      continue;
    found.push_back({pid, stat->start_ticks});
  }
  return found;
}

std::optional<std::uint64_t> processor_ticks(const ProcessStamp& process) {
  std::optional<StatFields> stat = read_stat(process.pid);
  if (!stat || stat->start_ticks != process.start_ticks) return std::nullopt;
  return stat->processor_ticks;
}

}  // namespace vorlane
