// Reading and saving large documents: a 50 MB UTF-8 Markdown file and a
// 20 MB GBK one (and files of control characters, refused at 256 MB and
// read at 16 MB), next to a plain read and a plain write + fsync of the
// same bytes in the same run.
//
// Each iteration runs the plain operation and ours back to back; each case
// reports both mean times ("plain_ms", "ours_ms"), our throughput over the
// file's bytes and "x_plain", our time over the plain one. Read cases are
// read+decode (with detection for GBK) against a plain read of the file
// (aim for UTF-8: at most 2, i.e. at least half the plain speed). Save
// cases are the in-place save (encode, backup copy, rewrite, fsync)
// against a plain write + fsync of the encoded bytes (aim: at most 2.5). The files live in a fresh
// folder under the current directory, or under $VORLANE_BENCH_DIR when set, on the disk being
// measured; the save backups go to the system temporary folder.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/atomic_write.h"
#include "base/background_close.h"
#include "base/file_io.h"
#include "base/unique_fd.h"
#include "documents/legacy_codec.h"
#include "documents/read_text.h"
#include "documents/save.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Markdown with headings, lists and paragraphs mixing ASCII and Chinese.
std::string make_markdown(std::size_t bytes, bool ascii_heavy) {
  const std::vector<std::string> words = {
      "the",  "editor", "saves", "document", "folder", "preview", "中文", "文档", "编码",
      "保存", "检测",   "表格",  "段落",     "标题",   "and",     "of",   "to",   "is"};
  std::mt19937 random(42);
  std::string text;
  text.reserve(bytes + 1024);
  int line = 0;
  while (text.size() < bytes) {
    if (line % 40 == 0) text += "## Section " + std::to_string(line / 40) + "\n\n";
    if (line % 7 == 0) text += "- ";
    for (int i = 0; i < 12; ++i) {
      const std::size_t index = random() % words.size();
      // The UTF-8 corpus is mostly ASCII, like most Markdown.
      text +=
          ascii_heavy && index >= 6 && index <= 13 && random() % 4 != 0 ? "markdown" : words[index];
      text += ' ';
    }
    text += "\n";
    ++line;
  }
  return text;
}

struct Corpus {
  std::string folder;
  std::string utf8_path;
  std::string utf8_text;
  std::string gbk_path;
  std::string gbk_text;
  std::string gbk_bytes;
  // Files of control characters (U+0001): each takes six bytes escaped.
  std::string controls_256mb_path;
  std::string controls_16mb_path;
};

void write_whole(const std::string& path, std::string_view bytes) {
  vorlane::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!fd.valid() || !vorlane::write_all(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

const Corpus& corpus() {
  static const Corpus data = [] {
    const char* base = std::getenv("VORLANE_BENCH_DIR");
    fs::path folder =
        fs::path(base ? base : ".") / ("vorlane-documents-bench-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    Corpus c;
    c.folder = folder.string();
    c.utf8_path = (folder / "large.md").string();
    c.utf8_text = make_markdown(50u << 20, true);
    write_whole(c.utf8_path, c.utf8_text);
    c.gbk_path = (folder / "large-gbk.md").string();
    c.gbk_text = make_markdown(23u << 20, false);
    auto encoded = vorlane::encode_legacy_text("GBK", c.gbk_text);
    if (!encoded) throw std::runtime_error("cannot encode the GBK corpus");
    c.gbk_bytes = std::move(*encoded);
    write_whole(c.gbk_path, c.gbk_bytes);
    c.controls_256mb_path = (folder / "controls-256mb.md").string();
    write_whole(c.controls_256mb_path, std::string(std::size_t{256} << 20, '\x01'));
    c.controls_16mb_path = (folder / "controls-16mb.md").string();
    write_whole(c.controls_16mb_path, std::string(std::size_t{16} << 20, '\x01'));
    // Kept outside the corpus, which is gone by the time exit handlers run.
    static const std::string* to_remove = new std::string(c.folder);
    std::atexit([] {
      std::error_code ignored;
      fs::remove_all(*to_remove, ignored);
    });
    return c;
  }();
  return data;
}

// Runs `plain` and `ours` one after the other in each iteration, so that
// both see the same machine state, and reports our throughput over
// `bytes`, both mean times and the ratio of ours to plain ("x_plain").
// `prepare` runs untimed before `ours` and hands it its input.
template <typename Plain, typename Prepare, typename Ours>
void run_side_by_side(benchmark::State& state, std::size_t bytes, Plain plain, Prepare prepare,
                      Ours ours) {
  double plain_total = 0;
  double ours_total = 0;
  for (auto _ : state) {
    // The last save's journal is closed in the background: the plain
    // operation must not pay for it (untimed: the counters time each side).
    vorlane::wait_for_background_closes();
    auto start = Clock::now();
    plain();
    plain_total += std::chrono::duration<double>(Clock::now() - start).count();
    auto input = prepare();
    start = Clock::now();
    ours(std::move(input));
    ours_total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = plain_total / n * 1e3;
  state.counters["ours_ms"] = ours_total / n * 1e3;
  state.counters["ours_MB/s"] = static_cast<double>(bytes) / (ours_total / n) / 1e6;
  state.counters["x_plain"] = ours_total / plain_total;
}

// `refusal`: the error the read is to answer (none: it reads the file).
void read_case(benchmark::State& state, const std::string& path, std::size_t bytes,
               const char* refusal = nullptr) {
  run_side_by_side(
      state, bytes,
      [&] {
        vorlane::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        auto content = vorlane::read_to_end(fd.get());
        benchmark::DoNotOptimize(content);
      },
      [] { return 0; },
      [&](int) {
        auto content = vorlane::read_text_with_identity(path);
        if (refusal == nullptr && !content) state.SkipWithError(content.error().c_str());
        if (refusal != nullptr && (content || content.error() != refusal)) {
          state.SkipWithError("the read was not refused as expected");
        }
        benchmark::DoNotOptimize(content);
      });
}

// The save gets its own copy of the text, made untimed, as the command has
// one from decoding its argument; the plain write gets the encoded bytes.
void save_case(benchmark::State& state, const std::string& path, const std::string& plain_path,
               const std::string& text, std::string_view encoded, const std::string& encoding) {
  const vorlane::SaveJournalFolders journal{"", fs::temp_directory_path().string()};
  run_side_by_side(
      state, encoded.size(), [&] { write_whole(plain_path, encoded); },
      [&] { return std::string(text); },
      [&](std::string input) {
        auto saved = vorlane::save_text_file(path, std::move(input), {encoding, false},
                                             std::nullopt, journal);
        if (!saved) state.SkipWithError(saved.error().c_str());
      });
}

void BM_Documents_ReadUtf8_50MB(benchmark::State& state) {
  const Corpus& c = corpus();
  read_case(state, c.utf8_path, c.utf8_text.size());
}
void BM_Documents_ReadGbk_20MB(benchmark::State& state) {
  const Corpus& c = corpus();
  read_case(state, c.gbk_path, c.gbk_bytes.size());
}
// A refusal answers about as soon as the file is read: the escaped length
// is counted a megabyte at a time and stops past the limit.
void BM_Documents_RefuseControls_256MB(benchmark::State& state) {
  read_case(state, corpus().controls_256mb_path, std::size_t{256} << 20, "file_too_large");
}
void BM_Documents_ReadControls_16MB(benchmark::State& state) {
  read_case(state, corpus().controls_16mb_path, std::size_t{16} << 20);
}
void BM_Documents_SaveUtf8_50MB(benchmark::State& state) {
  const Corpus& c = corpus();
  save_case(state, c.utf8_path, c.folder + "/plain.md", c.utf8_text, c.utf8_text, "UTF-8");
}
void BM_Documents_SaveGbk_20MB(benchmark::State& state) {
  const Corpus& c = corpus();
  save_case(state, c.gbk_path, c.folder + "/plain-gbk.md", c.gbk_text, c.gbk_bytes, "GBK");
}

#define DOCUMENTS_CASE(name) \
  BENCHMARK(name)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8)
DOCUMENTS_CASE(BM_Documents_ReadUtf8_50MB);
DOCUMENTS_CASE(BM_Documents_ReadGbk_20MB);
DOCUMENTS_CASE(BM_Documents_RefuseControls_256MB);
DOCUMENTS_CASE(BM_Documents_ReadControls_16MB);
DOCUMENTS_CASE(BM_Documents_SaveUtf8_50MB);
DOCUMENTS_CASE(BM_Documents_SaveGbk_20MB);

}  // namespace
