#include "search/regex_search.h"

#include <re2/re2.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "search/match_collector.h"
#include "search/pattern_rewrite.h"

namespace vorlane::search {
namespace {

// The compile memory budget a query must fit: RE2 gives two thirds of it
// to the program, about 48,000 instructions. A query beyond it is refused
// ("invalid_regex"): when the engine's DFA cache cannot cope, it falls
// back to a matcher whose cost is program size times text length, and a
// 70,000-character query over 70,000 characters then held the main thread
// for 40 seconds. Queries with dozens of Unicode classes (over a thousand
// instructions each) still fit.
constexpr int64_t kCompileMemoryBudget = int64_t{576} << 10;

// A rewritten pattern longer than this is refused before the engine parses
// it: it could not fit the budget above (each shorthand class is about
// 13 KB of text and over a thousand instructions).
constexpr std::size_t kMaxRewrittenPatternBytes = std::size_t{1} << 20;

RE2::Options engine_options(int64_t max_mem) {
  RE2::Options options;  // the defaults, without logging refused patterns
  options.set_log_errors(false);
  options.set_max_mem(max_mem);
  return options;
}

// Whether `pattern` compiles within the budget. The search itself then
// compiles with the engine's default memory, most of which serves the DFA
// cache: with the budget's smaller cache, searching a large text with a
// query such as (\w+\s+){5}x slowed from milliseconds to seconds.
bool fits_compile_budget(const std::string& pattern) {
  return RE2(pattern, engine_options(kCompileMemoryBudget)).ok();
}

// Both forms of one query, compiled.
struct CompiledQuery {
  explicit CompiledQuery(const RewrittenPattern& pattern)
      : line(pattern.line, engine_options(RE2::Options::kDefaultMaxMem)),
        text(pattern.text, engine_options(RE2::Options::kDefaultMaxMem)) {}
  RE2 line;
  RE2 text;
};

// The workspace search sends the same query once per file, and a query
// with Unicode classes takes milliseconds to compile, so the last few
// compiled queries are kept. Each thread keeps its own: RE2 objects may be
// shared between threads, but every match then takes the same lock, and
// the workspace search's workers spent a tenth of their time waiting on it.
std::shared_ptr<const CompiledQuery> compile(std::string_view query) {
  constexpr std::size_t kKept = 2;
  thread_local std::deque<std::pair<std::string, std::shared_ptr<const CompiledQuery>>> kept;
  for (const auto& [text, compiled] : kept)
    if (text == query) return compiled;
  const std::optional<RewrittenPattern> pattern = rewrite_pattern(query, kMaxRewrittenPatternBytes);
  if (!pattern || !fits_compile_budget(pattern->line)) return nullptr;
  auto compiled = std::make_shared<const CompiledQuery>(*pattern);
  if (!compiled->line.ok()) return nullptr;
  kept.emplace_front(std::string(query), compiled);
  if (kept.size() > kKept) kept.pop_back();
  return compiled;
}

// The length of the UTF-8 character starting at `byte` (1 past the end).
std::size_t char_length(std::string_view text, std::size_t byte) {
  if (byte >= text.size()) return 1;
  const auto c = static_cast<unsigned char>(text[byte]);
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

// Reports every match in one line; false once the limits stop the search.
bool search_line(const RE2& re, std::string_view line, std::uint32_t number, Collector& out) {
  Utf16Offsets offsets(line);
  std::optional<std::size_t> last_end;
  std::size_t pos = 0;
  while (pos <= line.size()) {
    re2::StringPiece found;
    if (!re.Match(line, pos, line.size(), RE2::UNANCHORED, &found, 1)) break;
    const std::size_t start = static_cast<std::size_t>(found.data() - line.data());
    const std::size_t end = start + found.size();
    if (start == end) {
      // Step past an empty match so the search moves on; one that touches
      // the previous match is not reported at all.
      pos = end + char_length(line, end);
      if (last_end == end) continue;
    } else {
      pos = end;
    }
    last_end = end;
    const std::size_t unit_start = offsets.at(start);
    if (!out.add(number, line, unit_start, offsets.at(end))) return false;
  }
  return true;
}

std::size_t count_line_feeds(std::string_view text, std::size_t from, std::size_t to) {
  std::size_t count = 0;
  const char* p = text.data() + from;
  const char* stop = text.data() + to;
  while (p < stop) {
    const void* hit = std::memchr(p, '\n', static_cast<std::size_t>(stop - p));
    if (hit == nullptr) break;
    ++count;
    p = static_cast<const char*>(hit) + 1;
  }
  return count;
}

// Searches the lines of `text`. The text form of the pattern jumps over
// lines that cannot match; each line it lands on is searched on its own
// with the line form, which decides what is reported. A `text` that is not
// the end of the document ends with its last line's line feed: no line
// follows that one.
void search_text(const RE2& line_re, const RE2* text_re, std::string_view text, bool at_end,
                 Collector& out) {
  std::size_t line_start = 0;
  std::uint32_t number = 1;
  while (true) {
    if (text_re != nullptr) {
      re2::StringPiece found;
      if (!text_re->Match(text, line_start, text.size(), RE2::UNANCHORED, &found, 1)) return;
      const auto candidate = static_cast<std::size_t>(found.data() - text.data());
      if (!at_end && candidate == text.size()) return;
      number += static_cast<std::uint32_t>(count_line_feeds(text, line_start, candidate));
      const void* previous_feed =
          candidate > line_start ? ::memrchr(text.data() + line_start, '\n', candidate - line_start)
                                 : nullptr;
      if (previous_feed != nullptr)
        line_start =
            static_cast<std::size_t>(static_cast<const char*>(previous_feed) - text.data()) + 1;
    }
    const void* feed = std::memchr(text.data() + line_start, '\n', text.size() - line_start);
    const std::size_t line_end =
        feed == nullptr ? text.size()
                        : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
    if (!search_line(line_re, text.substr(line_start, line_end - line_start), number, out)) return;
    if (feed == nullptr) return;
    line_start = line_end + 1;
    if (!at_end && line_start == text.size()) return;
    ++number;
  }
}

// Below this size one thread answers in a few milliseconds.
constexpr std::size_t kParallelBytes = 8u << 20;
constexpr std::size_t kPieceBytes = 4u << 20;
constexpr unsigned kMaxThreads = 8;

// The starts of the pieces a large text is searched in, each at the start
// of a line; one piece for a text that is small or has few lines.
std::vector<std::size_t> piece_starts(std::string_view text) {
  const std::size_t count =
      text.size() < kParallelBytes
          ? 1
          : std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), kMaxThreads,
                                   text.size() / kPieceBytes});
  std::vector<std::size_t> starts{0};
  for (std::size_t i = 1; i < count; ++i) {
    const std::size_t at = std::max(text.size() * i / count, starts.back());
    const void* feed = std::memchr(text.data() + at, '\n', text.size() - at);
    if (feed == nullptr) break;
    const std::size_t next =
        static_cast<std::size_t>(static_cast<const char*>(feed) - text.data()) + 1;
    if (next >= text.size()) break;
    if (next > starts.back()) starts.push_back(next);
  }
  return starts;
}

// Searches a large text in pieces on several threads: each piece collects
// its own first matches with line numbers counted from its start, and the
// pieces are then joined in order under the limits of `out`. The answer is
// that of one search from the start.
void search_lines(const RE2& line_re, const RE2* text_re, std::string_view text, Collector& out) {
  const std::vector<std::size_t> starts = piece_starts(text);
  if (starts.size() == 1) {
    search_text(line_re, text_re, text, true, out);
    return;
  }
  struct Piece {
    std::string_view text;
    bool at_end = false;
    std::vector<SearchMatch> matches;
    std::size_t line_feeds = 0;
    bool failed = false;
  };
  std::vector<Piece> pieces(starts.size());
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1] : text.size();
    pieces[i].text = text.substr(starts[i], end - starts[i]);
    pieces[i].at_end = i + 1 == starts.size();
  }
  auto run = [&](Piece& piece) {
    try {
      Collector found(out.limits());
      search_text(line_re, text_re, piece.text, piece.at_end, found);
      piece.matches = found.take();
      piece.line_feeds = count_line_feeds(piece.text, 0, piece.text.size());
    } catch (...) {
      piece.failed = true;  // out of memory: the plain search below decides
    }
  };
  std::vector<std::thread> workers;
  std::vector<Piece*> here{&pieces[0]};
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    try {
      workers.emplace_back(run, std::ref(pieces[i]));
    } catch (const std::system_error&) {
      here.push_back(&pieces[i]);
    }
  }
  for (Piece* piece : here) run(*piece);
  for (auto& worker : workers) worker.join();

  for (const auto& piece : pieces) {
    if (piece.failed) {
      search_text(line_re, text_re, text, true, out);
      return;
    }
  }
  std::uint32_t lines_before = 0;
  for (auto& piece : pieces) {
    for (auto& match : piece.matches) {
      match.line += lines_before;
      if (!out.add(std::move(match))) return;
    }
    lines_before += static_cast<std::uint32_t>(piece.line_feeds);
  }
}

}  // namespace

Result<std::vector<SearchMatch>> search_regex_body(std::string_view name, std::string_view text,
                                                   std::string_view query, bool filename_only,
                                                   const SearchLimits& limits) {
  const auto compiled = compile(query);
  if (compiled == nullptr) return make_error("invalid_regex");
  const RE2& line_re = compiled->line;

  Collector out(limits);
  re2::StringPiece found;
  if (line_re.Match(name, 0, name.size(), RE2::UNANCHORED, &found, 1)) {
    const auto start = static_cast<std::size_t>(found.data() - name.data());
    Utf16Offsets offsets(name);
    const std::size_t unit_start = offsets.at(start);
    out.add(1, name, unit_start, offsets.at(start + found.size()));
  }
  if (!filename_only) {
    // Should the text form ever fail where the line form compiled, every
    // line is searched: slower, same answer.
    search_lines(line_re, compiled->text.ok() ? &compiled->text : nullptr, text, out);
  }
  return out.take();
}

}  // namespace vorlane::search
