// Throughput of search_regex over a 50 MB Markdown text, next to `grep -c`
// on the same text in the same run.
//
// Each case reports our throughput (bytes_per_second, wall time: large
// texts are searched on several threads), grep's throughput
// over the same file ("grep_MB/s"), the ratio of our time to grep's
// ("x_grep", below 2 is the aim), and the number of matching lines found by
// both as a check that they did the same work.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "search/regex_search.h"

namespace {

constexpr std::size_t kTextBytes = 50u << 20;

// A Markdown text of headings, paragraphs, lists, code and tables with some
// non-ASCII words; the searched literal and dates are sprinkled rarely
// enough to stay under the reply bounds.
std::string make_markdown() {
  const std::vector<std::string> words = {
      "the",       "editor", "saves", "document", "folder", "preview",  "theme",     "render",
      "table",     "cell",   "link",  "image",    "search", "replace",  "workspace", "session",
      "café",      "naïve",  "中文",  "文档",     "Привет", "markdown", "heading",   "outline",
      "paragraph", "with",   "and",   "of",       "to",     "a",        "is",        "in"};
  std::mt19937 random(20240607);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::string text;
  text.reserve(kTextBytes + 4096);
  auto sentence = [&](int count) {
    std::string line;
    for (int i = 0; i < count; ++i) {
      if (i) line += ' ';
      line += words[pick(words.size())];
    }
    if (pick(400) == 0) line += " see Zanzibar notes";
    if (pick(300) == 0) {
      char date[32];
      std::snprintf(date, sizeof date, " on %04d-%02d-%02d", 1990 + int(pick(40)),
                    1 + int(pick(12)), 1 + int(pick(28)));
      line += date;
    }
    return line;
  };
  while (text.size() < kTextBytes) {
    switch (pick(10)) {
      case 0:
        text += "## " + sentence(4) + "\n\n";
        break;
      case 1:
        text += "- " + sentence(8) + "\n- [x] " + sentence(6) + "\n";
        break;
      case 2:
        text += "```js\nconst value = render(" + sentence(3) + ");\n```\n";
        break;
      case 3:
        text += "| " + sentence(2) + " | " + sentence(2) + " |\n|---|---|\n";
        break;
      default:
        text += sentence(12) + " [" + sentence(2) + "](https://example.org/a)\n";
        break;
    }
  }
  return text;
}

struct Fixture {
  std::string text;
  std::string path;
  Fixture() : text(make_markdown()) {
    path = (std::filesystem::temp_directory_path() /
            ("vorlane-search-bench-" + std::to_string(::getpid()) + ".md"))
               .string();
    std::ofstream(path, std::ios::binary) << text;
  }
  ~Fixture() { std::filesystem::remove(path); }
};

Fixture& fixture() {
  static Fixture instance;
  return instance;
}

// Runs `grep -cE pattern file` in a UTF-8 locale; returns the count and the
// best wall time of `runs` runs in seconds.
std::pair<long, double> time_grep(const std::string& pattern, const std::string& file, int runs) {
  long count = -1;
  double best = 1e9;
  for (int run = 0; run < runs; ++run) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) throw std::runtime_error("pipe");
    auto started = std::chrono::steady_clock::now();
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(pipe_fds[1], 1);
      ::close(pipe_fds[0]);
      ::setenv("LC_ALL", "C.UTF-8", 1);
      ::execlp("grep", "grep", "-cE", "--", pattern.c_str(), file.c_str(), nullptr);
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buffer[64];
    for (ssize_t n; (n = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) out.append(buffer, n);
    ::close(pipe_fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    best = std::min(best, seconds);
    count = std::strtol(out.c_str(), nullptr, 10);
  }
  return {count, best};
}

void run_case(benchmark::State& state, const std::string& query, const std::string& grep_pattern) {
  Fixture& data = fixture();
  auto [grep_lines, grep_seconds] = time_grep(grep_pattern, data.path, 5);

  std::size_t lines = 0;
  double best = 1e9;
  for (auto _ : state) {
    auto started = std::chrono::steady_clock::now();
    auto found = vorlane::search::search_regex_body("notes.md", data.text, query, false);
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    if (!found) {
      state.SkipWithError("search failed");
      return;
    }
    std::set<std::uint32_t> distinct;
    for (const auto& m : *found) distinct.insert(m.line);
    lines = distinct.size();
    benchmark::DoNotOptimize(found);
  }
  const double megabytes = static_cast<double>(data.text.size()) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.text.size()));
  state.counters["lines"] = static_cast<double>(lines);
  state.counters["grep_lines"] = static_cast<double>(grep_lines);
  state.counters["MB/s_best"] = megabytes / best;
  state.counters["grep_MB/s"] = megabytes / grep_seconds;
  state.counters["x_grep"] = best / grep_seconds;
}

void BM_SearchLiteral(benchmark::State& state) { run_case(state, "Zanzibar", "Zanzibar"); }
void BM_SearchPattern(benchmark::State& state) {
  run_case(state, "\\d{4}-\\d{2}-\\d{2}", "[0-9]{4}-[0-9]{2}-[0-9]{2}");
}
void BM_SearchWords(benchmark::State& state) {
  run_case(state, "\\bsee \\w+ notes\\b", "\\bsee [[:alnum:]_]+ notes\\b");
}

}  // namespace

BENCHMARK(BM_SearchLiteral)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SearchPattern)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_SearchWords)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
