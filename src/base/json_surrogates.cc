#include "base/json_surrogates.h"

#include <cstddef>

namespace vorlane {
namespace {

// The code unit of a "\uXXXX" escape starting at `at` (the backslash), or
// -1 when there is none there.
long escaped_unit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const char c = text[i];
    unit <<= 4;
    if (c >= '0' && c <= '9')
      unit |= c - '0';
    else if (c >= 'a' && c <= 'f')
      unit |= c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      unit |= c - 'A' + 10;
    else
      return -1;
  }
  return unit;
}

bool is_high(long unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low(long unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Calls `on_lone(at)` for the backslash of every lone surrogate escape,
// until it returns false.
template <typename OnLone>
void scan(std::string_view text, OnLone on_lone) {
  for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at)) {
    const long unit = escaped_unit(text, at);
    if (unit < 0) {
      at += 2;  // any other escape, "\\" included, is two characters
      continue;
    }
    if (is_high(unit) && is_low(escaped_unit(text, at + 6))) {
      at += 12;
      continue;
    }
    if ((is_high(unit) || is_low(unit)) && !on_lone(at)) return;
    at += 6;
  }
}

}  // namespace

bool has_lone_surrogate_escape(std::string_view json_text) {
  bool found = false;
  scan(json_text, [&](std::size_t) {
    found = true;
    return false;
  });
  return found;
}

void replace_lone_surrogate_escapes(std::string& json_text) {
  // Same length, so the text is rewritten where it lies.
  char* data = json_text.data();
  scan(json_text, [data](std::size_t at) {
    data[at + 2] = 'F';
    data[at + 3] = 'F';
    data[at + 4] = 'F';
    data[at + 5] = 'D';
    return true;
  });
}

std::optional<std::string> without_lone_surrogate_escapes(std::string_view json_text) {
  if (!has_lone_surrogate_escape(json_text)) return std::nullopt;
  std::string text(json_text);
  replace_lone_surrogate_escapes(text);
  return text;
}

}  // namespace vorlane
