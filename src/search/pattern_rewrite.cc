#include "search/pattern_rewrite.h"

#include "search/unicode_classes.h"

namespace vorlane::search {
namespace {

// Appends to both forms at once, or different text to each.
struct Output {
  RewrittenPattern pattern;
  void both(std::string_view piece) {
    pattern.line += piece;
    pattern.text += piece;
  }
  void both(char c) {
    pattern.line += c;
    pattern.text += c;
  }
  void split(std::string_view line, std::string_view text) {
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

RewrittenPattern rewrite_pattern(std::string_view query) {
  Output out;
  std::size_t i = 0;
  while (i < query.size()) {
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
  return std::move(out.pattern);
}

}  // namespace vorlane::search
