#include "search/pattern_rewrite.h"

#include <algorithm>

#include "search/unicode_classes.h"

namespace vorlane::search {
namespace {

// Appends to both forms at once, or different text to each, until one
// would pass `max_size`; from then on it only records the overflow.
struct Output {
  explicit Output(std::size_t max) : max_size(max) {}
  RewrittenPattern pattern;
  std::size_t max_size;
  bool overflow = false;

  void both(std::string_view piece) { split(piece, piece); }
  void both(char c) { both(std::string_view(&c, 1)); }
  void split(std::string_view line, std::string_view text) {
    if (overflow || line.size() > max_size - std::min(max_size, pattern.line.size()) ||
        text.size() > max_size - std::min(max_size, pattern.text.size())) {
      overflow = true;
      return;
    }
    pattern.line += line;
    pattern.text += text;
  }
};

// Copies a bracketed class starting at query[start] == '[' and returns the
// index after it. A class without its closing bracket is copied as it is,
// for RE2 to refuse.
std::size_t copy_class(std::string_view query, std::size_t start, Output& out) {
  std::string body = "[";
  std::size_t i = start + 1;
  if (i < query.size() && query[i] == '^') body += query[i++];
  bool first = true;  // a "]" right after "[" or "[^" is a literal
  while (i < query.size()) {
    if (body.size() > out.max_size) {
      out.overflow = true;
      return query.size();
    }
    const char c = query[i];
    if (c == ']' && !first) {
      body += ']';
      out.both(body);
      return i + 1;
    }
    first = false;
    if (c == '[' && i + 1 < query.size() && query[i + 1] == ':') {
      // A POSIX class such as [:alpha:] is copied whole.
      std::size_t end = query.find(":]", i + 2);
      if (end != std::string_view::npos) {
        body.append(query.substr(i, end + 2 - i));
        i = end + 2;
        continue;
      }
    }
    if (c == '\\' && i + 1 < query.size()) {
      if (is_shorthand_letter(query[i + 1])) {
        body.append(shorthand_ranges(query[i + 1]));
      } else {
        body.append(query.substr(i, 2));
      }
      i += 2;
      continue;
    }
    body += c;
    ++i;
  }
  out.both(body);
  return i;
}

}  // namespace

std::optional<RewrittenPattern> rewrite_pattern(std::string_view query, std::size_t max_size) {
  Output out(max_size);
  std::size_t i = 0;
  while (i < query.size()) {
    if (out.overflow) return std::nullopt;
    const char c = query[i];
    if (c == '[') {
      i = copy_class(query, i, out);
      continue;
    }
    if (c == '^' || c == '$') {
      out.split(std::string_view(&query[i], 1), c == '^' ? "(?m:^)" : "(?m:$)");
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 == query.size()) {
      out.both(c);
      ++i;
      continue;
    }
    const char letter = query[i + 1];
    if (is_shorthand_letter(letter)) {
      out.both("[");
      out.both(shorthand_ranges(letter));
      out.both("]");
      i += 2;
    } else if (letter == 'Q') {
      // A literal run: nothing in it is special, up to \E or the end.
      std::size_t end = query.find("\\E", i + 2);
      end = end == std::string_view::npos ? query.size() : end + 2;
      out.both(query.substr(i, end - i));
      i = end;
    } else if (letter == 'A' || letter == 'z') {
      out.split(query.substr(i, 2), letter == 'A' ? "(?m:^)" : "(?m:$)");
      i += 2;
    } else {
      out.both(query.substr(i, 2));
      i += 2;
    }
  }
  if (out.overflow) return std::nullopt;
  return std::move(out.pattern);
}

}  // namespace vorlane::search
