// The search-in-files job (search_workspace without the page) over a
// workspace of 2,000 Markdown files, about 50 MB in nested folders, a few
// of them large, next to `grep -rc` over the same folder in the same run.
//
// Counters: "x_grep", our best time over grep's best (the aim is below 2);
// "matches" and "grep_lines" as a check that both did the work; "batches",
// the messages the page would receive; "first_batch_ms", when the first of
// them went (last run). Each batch is written as the
// command writes it, so the time includes what the page's messages cost
// the back end.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/runtime.h"
#include "search/batch_json.h"
#include "search/workspace_search.h"

namespace {

namespace fs = std::filesystem;

// Pseudo-random words, "Needle" about once in a hundred, a line feed about
// once in eleven words.
std::string paragraph(std::uint32_t seed, std::size_t length) {
  static const char* const words[] = {"alpha", "beta",     "gamma",  "delta",  "notes",
                                      "plan",  "markdown", "editor", "search", "folder",
                                      "tree",  "river",    "stone"};
  std::string text;
  std::uint32_t state = seed;
  while (text.size() < length) {
    state = (state * 1103515245u + 12345u) & 0x7fffffffu;
    text += state % 97 == 0 ? "Needle" : words[state % 13];
    text += state % 11 == 0 ? '\n' : ' ';
  }
  return text;
}

struct Workspace {
  fs::path root;
  Workspace() {
    root = fs::temp_directory_path() / ("vorlane-workspace-bench-" + std::to_string(::getpid()));
    int count = 0;
    for (int a = 0; a < 10; ++a) {
      for (int b = 0; b < 10; ++b) {
        const fs::path folder = root / ("area-" + std::to_string(a)) /
                                ("topic-" + std::to_string(b)) / (b % 2 ? "drafts" : "final");
        fs::create_directories(folder);
        for (int c = 0; c < 20; ++c, ++count) {
          const bool large = count % 400 == 0;
          std::ofstream(folder / ("note-" + std::to_string(count) + ".md"), std::ios::binary)
              << "# Note " << count << "\n\n"
              << paragraph(static_cast<std::uint32_t>(count + 1), large ? 2'000'000 : 20'000);
        }
      }
    }
  }
  ~Workspace() { fs::remove_all(root); }
};

Workspace& workspace() {
  static Workspace instance;
  return instance;
}

// `grep ARGS Needle ROOT` in a UTF-8 locale: the best wall time of `runs`
// runs in seconds, and the sum of its counts.
std::pair<double, long> time_grep(const char* args, const std::string& root, int runs) {
  double best = 1e9;
  long total = 0;
  for (int run = 0; run < runs; ++run) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    const auto started = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
      ::dup2(pipe_fds[1], 1);
      ::close(pipe_fds[0]);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execlp("grep", "grep", args, "Needle", root.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    total = 0;
    for (std::size_t at = 0; (at = out.find(':', at)) != std::string::npos; ++at)
      total += std::strtol(out.c_str() + at + 1, nullptr, 10);
  }
  return {best, total};
}

void run_case(benchmark::State& state, bool regex, const char* grep_args) {
  Workspace& data = workspace();
  const auto [grep_seconds, grep_lines] = time_grep(grep_args, data.root.string(), 5);
  vorlane::Runtime runtime;
  vorlane::search::WorkspaceSearchRequest request;
  request.roots = {data.root.string()};
  request.query = "Needle";
  request.use_regex = regex;
  std::atomic<std::size_t> matches{0};
  std::size_t batches = 0;
  std::chrono::steady_clock::time_point started;
  double first_batch = 0;
  vorlane::search::WorkspaceSearchOutput output;
  output.encode = [&matches](const std::string& path,
                             const std::vector<vorlane::search::SearchMatch>& found) {
    matches += found.size();
    return vorlane::search::encode_file_matches(path, found);
  };
  output.lines_for_first = 1000;
  output.send = [&](std::vector<vorlane::search::FileMatches> batch) {
    if (batches++ == 0)
      first_batch =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    benchmark::DoNotOptimize(vorlane::search::encode_batch(batch));
  };
  double best = 1e9;
  for (auto _ : state) {
    matches = 0;
    batches = 0;
    std::atomic<bool> cancelled{false};
    started = std::chrono::steady_clock::now();
    auto count = vorlane::search::run_workspace_search(request, runtime, cancelled, output);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!count) {
      state.SkipWithError("search failed");
      return;
    }
  }
  state.counters["matches"] = static_cast<double>(matches.load());
  state.counters["grep_lines"] = static_cast<double>(grep_lines);
  state.counters["batches"] = static_cast<double>(batches);
  state.counters["best_ms"] = best * 1e3;
  state.counters["first_batch_ms"] = first_batch * 1e3;
  state.counters["grep_ms"] = grep_seconds * 1e3;
  state.counters["x_grep"] = best / grep_seconds;
}

void BM_WorkspaceSearchPlain(benchmark::State& state) { run_case(state, false, "-rci"); }
void BM_WorkspaceSearchRegex(benchmark::State& state) { run_case(state, true, "-rcE"); }

}  // namespace

BENCHMARK(BM_WorkspaceSearchPlain)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_WorkspaceSearchRegex)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
