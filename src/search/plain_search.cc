#include "search/plain_search.h"

#include <unicode/uchar.h>

#include <cstdint>
#include <cstring>

#include "search/match_collector.h"

namespace vorlane::search {
namespace {

// One character of UTF-8 `text` at `pos`: its code point and byte length.
// A byte that starts no well-formed character stands for itself, one byte
// long, and is never lower-cased.
struct Character {
  char32_t code = 0;
  std::size_t length = 1;
  bool valid = false;
};

Character character_at(std::string_view text, std::size_t pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    return {lead, 1, false};
  }
  if (pos + length > text.size()) return {lead, 1, false};
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {lead, 1, false};
    code = (code << 6) | (next & 0x3F);
  }
  return {code, length, true};
}

void append_utf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Appends the lower case of one character of `text`. The only character
// whose full lower case is not its simple one, outside mappings that need
// a context or a language, is U+0130.
void append_lower(std::string& out, std::string_view text, std::size_t pos,
                  const Character& found) {
  if (!found.valid) {
    out.push_back(text[pos]);
  } else if (found.code < 0x80) {
    const char c = static_cast<char>(found.code);
    out.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  } else if (found.code == 0x130) {
    out += "i\xCC\x87";
  } else {
    append_utf8(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(found.code))));
  }
}

// Lower-cased text. `same_layout` tells whether every character kept its
// byte length, so that offsets into the lower case are offsets into the
// text.
struct LowerText {
  std::string text;
  bool same_layout = true;
};

// Bytes 0x41-0x5A ("A"-"Z") of an ASCII word, as 0x20 in each: added to
// each byte, 0x25 carries into the top bit above "Z" and 0x3F at "A" and
// above, and no byte below 0x80 carries into the next.
std::uint64_t ascii_upper_bits(std::uint64_t word) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  const std::uint64_t above_z = word + 0x25 * kOnes;
  const std::uint64_t from_a = word + 0x3F * kOnes;
  return ((from_a & ~above_z) & (0x80 * kOnes)) >> 2;
}

// Lower-cases the ASCII bytes at the start of `text` into `out`, eight at a
// time; answers how many it took (it stops at the first other byte).
std::size_t append_ascii_lower(std::string& out, std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080u;
  std::size_t length = 0;
  while (length + 8 <= text.size()) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + length, 8);
    if ((word & kHighBits) != 0) break;
    length += 8;
  }
  while (length < text.size() && static_cast<unsigned char>(text[length]) < 0x80) ++length;
  const std::size_t at = out.size();
  out.resize(at + length);
  char* to = out.data() + at;
  std::size_t i = 0;
  for (; i + 8 <= length; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + i, 8);
    word |= ascii_upper_bits(word);
    std::memcpy(to + i, &word, 8);
  }
  for (; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    to[i] = static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte);
  }
  return length;
}

LowerText lower_case(std::string_view text) {
  LowerText lower;
  lower.text.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t ascii = append_ascii_lower(lower.text, text.substr(pos));
    if (ascii > 0) {
      pos += ascii;
      continue;
    }
    const Character found = character_at(text, pos);
    const std::size_t before = lower.text.size();
    append_lower(lower.text, text, pos, found);
    if (lower.text.size() - before != found.length) lower.same_layout = false;
    pos += found.length;
  }
  return lower;
}

// A lower-cased line that remembers, for each of its bytes, where the
// character it came from starts and ends in the line.
struct MappedLine {
  std::string text;
  std::vector<std::uint32_t> starts;
  std::vector<std::uint32_t> ends;
};

MappedLine lower_case_mapped(std::string_view line) {
  MappedLine mapped;
  std::size_t pos = 0;
  while (pos < line.size()) {
    const Character found = character_at(line, pos);
    const std::size_t before = mapped.text.size();
    append_lower(mapped.text, line, pos, found);
    for (std::size_t i = before; i < mapped.text.size(); ++i) {
      mapped.starts.push_back(static_cast<std::uint32_t>(pos));
      mapped.ends.push_back(static_cast<std::uint32_t>(pos + found.length));
    }
    pos += found.length;
  }
  return mapped;
}

// Every non-overlapping occurrence of `query` in a line whose lower case
// is `mapped`; false once the limits stop the search. `first_only` stops
// after one.
bool search_mapped_line(std::string_view line, const MappedLine& mapped, std::string_view query,
                        std::uint32_t number, bool first_only, Collector& out) {
  Utf16Offsets offsets(line);
  std::size_t from = 0;
  while (true) {
    const std::size_t at = mapped.text.find(query, from);
    if (at == std::string::npos) return true;
    const std::size_t start = mapped.starts[at];
    const std::size_t end = mapped.ends[at + query.size() - 1];
    const std::size_t unit_start = offsets.at(start);
    if (!out.add(number, line, unit_start, offsets.at(end))) return false;
    if (first_only) return true;
    from = at + query.size();
  }
}

// The lines of `text` with their numbers, walked forward to the line that
// holds a given byte.
class LineCursor {
 public:
  explicit LineCursor(std::string_view text) : text_(text) {}

  // Moves to the line holding byte `pos` (never backwards).
  void move_to(std::size_t pos) {
    while (true) {
      const void* feed = std::memchr(text_.data() + start_, '\n', end_of_search(pos) - start_);
      if (feed == nullptr) break;
      start_ = static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data()) + 1;
      ++number_;
    }
  }

  std::string_view line() const {
    const void* feed = std::memchr(text_.data() + start_, '\n', text_.size() - start_);
    const std::size_t end =
        feed == nullptr ? text_.size()
                        : static_cast<std::size_t>(static_cast<const char*>(feed) - text_.data());
    return text_.substr(start_, end - start_);
  }
  std::size_t start() const { return start_; }
  std::uint32_t number() const { return number_; }

 private:
  std::size_t end_of_search(std::size_t pos) const { return pos < start_ ? start_ : pos; }

  std::string_view text_;
  std::size_t start_ = 0;
  std::uint32_t number_ = 1;
};

// Text whose lower case keeps every offset: the query is looked for in the
// whole lower-cased text at once, and each occurrence placed in its line.
void search_same_layout(std::string_view text, std::string_view lower, std::string_view query,
                        Collector& out) {
  LineCursor cursor(text);
  std::size_t line_start = std::string_view::npos;
  std::string_view line;
  Utf16Offsets offsets{std::string_view()};
  std::size_t from = 0;
  while (from + query.size() <= lower.size()) {
    const void* hit =
        ::memmem(lower.data() + from, lower.size() - from, query.data(), query.size());
    if (hit == nullptr) return;
    const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - lower.data());
    cursor.move_to(at);
    if (cursor.start() != line_start) {
      line_start = cursor.start();
      line = cursor.line();
      offsets = Utf16Offsets(line);
    }
    const std::size_t unit_start = offsets.at(at - line_start);
    if (!out.add(cursor.number(), line, unit_start, offsets.at(at + query.size() - line_start)))
      return;
    from = at + query.size();
  }
}

// Text where some character's lower case changes its byte length: each
// line is lower-cased with its map of offsets.
void search_each_line(std::string_view text, std::string_view query, Collector& out) {
  std::size_t start = 0;
  std::uint32_t number = 1;
  while (true) {
    const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
    const std::size_t end =
        feed == nullptr ? text.size()
                        : static_cast<std::size_t>(static_cast<const char*>(feed) - text.data());
    const std::string_view line = text.substr(start, end - start);
    if (!search_mapped_line(line, lower_case_mapped(line), query, number, false, out)) return;
    if (feed == nullptr) return;
    start = end + 1;
    ++number;
  }
}

}  // namespace

std::string lower_case_each_character(std::string_view text) { return lower_case(text).text; }

std::vector<SearchMatch> plain_search_body(std::string_view name, std::string_view text,
                                           std::string_view query, bool filename_only,
                                           const SearchLimits& limits) {
  Collector out(limits);
  const std::string lower_query = lower_case(query).text;
  if (lower_query.empty()) return out.take();
  search_mapped_line(name, lower_case_mapped(name), lower_query, 1, true, out);
  if (filename_only || lower_query.find('\n') != std::string::npos) return out.take();
  const LowerText lower = lower_case(text);
  if (lower.same_layout)
    search_same_layout(text, lower.text, lower_query, out);
  else
    search_each_line(text, lower_query, out);
  return out.take();
}

}  // namespace vorlane::search
