// Listing a flat folder of 20,000 files for the workspace tree: what the
// back end does for `list_dir` (read, sort, the reply's JSON built and
// written as the page's reply text, its entries as a table) next to a plain
// readdir and byte-order sort of the names, as `ls` does, in the same run.
//
// Counters: "plain_ms" and "ours_ms", the mean times; "x_plain", ours over
// plain (the tree's whole expansion is aimed at 1.5× `ls`).
//
// The head of the same folder as `list_dir_head` answers it for the tree's
// first screen (its first 200 entries, the reply written the same way) is
// measured in the same rounds: "head_ms", "head_x_whole" (head over the
// whole listing) and "head_x_plain".
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "documents/directory.h"
#include "shell/logic/bridge_message.h"
#include "shell/logic/reply_tables.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kFiles = 20'000;

// A fresh folder of empty Markdown files under the current directory.
const std::string& flat_folder() {
  static const std::string folder = [] {
    const fs::path path = fs::current_path() / "vorlane-directory-bench";
    fs::remove_all(path);
    fs::create_directories(path);
    for (int i = 0; i < kFiles; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "file-%05d.md", i);
      ::close(::open((path / name).c_str(), O_CREAT | O_WRONLY, 0644));
    }
    std::atexit([] { fs::remove_all(fs::current_path() / "vorlane-directory-bench"); });
    return path.string();
  }();
  return folder;
}

std::size_t plain_listing(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  std::sort(names.begin(), names.end());
  return names.size();
}

std::size_t our_listing(const std::string& folder) {
  auto entries = vorlane::list_directory(folder);
  if (!entries) return 0;
  vorlane::Result<vorlane::Json> reply = vorlane::dir_entries_json(std::move(*entries));
  const std::string tables = vorlane::shell::take_tables_out(*reply);
  return vorlane::shell::encode_reply(reply).size() + tables.size();
}

// Entries the tree asks for first when it opens a folder.
constexpr std::size_t kHeadEntries = 200;

std::size_t our_head(const std::string& folder) {
  auto head = vorlane::list_directory_head(folder, kHeadEntries);
  if (!head) return 0;
  vorlane::Json value = vorlane::Json::object();
  value["entries"] = vorlane::dir_entries_json(std::move(head->entries));
  value["total"] = head->total;
  vorlane::Result<vorlane::Json> reply = std::move(value);
  const std::string tables = vorlane::shell::take_tables_out(*reply);
  return vorlane::shell::encode_reply(reply).size() + tables.size();
}

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_Directory_List_20000Files(benchmark::State& state) {
  const std::string& folder = flat_folder();
  double plain_total = 0;
  double ours_total = 0;
  double head_total = 0;
  for (auto _ : state) {
    auto start = Clock::now();
    benchmark::DoNotOptimize(plain_listing(folder));
    plain_total += seconds_since(start);
    start = Clock::now();
    benchmark::DoNotOptimize(our_listing(folder));
    ours_total += seconds_since(start);
    start = Clock::now();
    benchmark::DoNotOptimize(our_head(folder));
    head_total += seconds_since(start);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain_total / n * 1e3;
  state.counters["ours_ms"] = ours_total / n * 1e3;
  state.counters["x_plain"] = ours_total / plain_total;
  state.counters["head_ms"] = head_total / n * 1e3;
  state.counters["head_x_whole"] = head_total / ours_total;
  state.counters["head_x_plain"] = head_total / plain_total;
}

}  // namespace

BENCHMARK(BM_Directory_List_20000Files)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
