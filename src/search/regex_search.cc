#include "search/regex_search.h"

#include <re2/re2.h>

#include <cstring>
#include <optional>

#include "search/pattern_rewrite.h"

namespace vorlane::search {
namespace {

RE2::Options engine_options() {
  RE2::Options options;  // the defaults, without logging refused patterns
  options.set_log_errors(false);
  return options;
}

// Converts increasing byte offsets of one line into UTF-16 offsets in a
// single forward pass.
class Utf16Offsets {
 public:
  explicit Utf16Offsets(std::string_view line) : line_(line) {}

  std::size_t at(std::size_t byte) {
    for (; byte_ < byte; ++byte_) {
      const auto c = static_cast<unsigned char>(line_[byte_]);
      if ((c & 0xC0) != 0x80) units_ += c >= 0xF0 ? 2 : 1;
    }
    return units_;
  }

 private:
  std::string_view line_;
  std::size_t byte_ = 0;
  std::size_t units_ = 0;
};

// The length of the UTF-8 character starting at `byte` (1 past the end).
std::size_t char_length(std::string_view text, std::size_t byte) {
  if (byte >= text.size()) return 1;
  const auto c = static_cast<unsigned char>(text[byte]);
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

class Collector {
 public:
  explicit Collector(const SearchLimits& limits) : limits_(limits) {}

  // Adds one match; false when the limits are reached and the search must
  // stop (the match is then not added).
  bool add(std::uint32_t line, std::string_view line_text, std::size_t start, std::size_t end) {
    if (matches_.size() >= limits_.max_matches) return false;
    if (!matches_.empty() && line_text.size() > limits_.max_line_text_bytes - bytes_) return false;
    bytes_ += std::min(line_text.size(), limits_.max_line_text_bytes);
    matches_.push_back({line, std::string(line_text), start, end});
    return true;
  }

  std::vector<SearchMatch> take() { return std::move(matches_); }

 private:
  const SearchLimits& limits_;
  std::vector<SearchMatch> matches_;
  std::size_t bytes_ = 0;
};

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
// with the line form, which decides what is reported.
void search_text(const RE2& line_re, const RE2* text_re, std::string_view text, Collector& out) {
  std::size_t line_start = 0;
  std::uint32_t number = 1;
  while (true) {
    if (text_re != nullptr) {
      re2::StringPiece found;
      if (!text_re->Match(text, line_start, text.size(), RE2::UNANCHORED, &found, 1)) return;
      const auto candidate = static_cast<std::size_t>(found.data() - text.data());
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
    ++number;
  }
}

}  // namespace

Result<std::vector<SearchMatch>> search_regex_body(std::string_view name, std::string_view text,
                                                   std::string_view query, bool filename_only,
                                                   const SearchLimits& limits) {
  const RewrittenPattern pattern = rewrite_pattern(query);
  const RE2 line_re(pattern.line, engine_options());
  if (!line_re.ok()) return make_error("invalid_regex");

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
    const RE2 text_re(pattern.text, engine_options());
    search_text(line_re, text_re.ok() ? &text_re : nullptr, text, out);
  }
  return out.take();
}

}  // namespace vorlane::search
