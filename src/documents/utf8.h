// UTF-8 validity as the Encoding Standard's decoder defines it: shortest
// forms only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace vorlane {

// The length of the longest valid UTF-8 prefix of `bytes`; equal to
// bytes.size() exactly when all of it is valid.
std::size_t valid_utf8_prefix(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
  return valid_utf8_prefix(bytes) == bytes.size();
}

}  // namespace vorlane

#include <string>

namespace vorlane {

// Appends the UTF-8 form of `code_point` (a Unicode scalar value).
inline void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Reads the code point at `position` of valid UTF-8 text and advances past
// it. Precondition: `text` is valid UTF-8 and position < text.size().
inline char32_t next_code_point(std::string_view text, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(text[position]);
  auto trail = [&](std::size_t k) {
    return static_cast<char32_t>(static_cast<unsigned char>(text[position + k]) & 0x3F);
  };
  char32_t code_point;
  if (lead < 0x80) {
    code_point = lead;
    position += 1;
  } else if (lead < 0xE0) {
    code_point = ((lead & 0x1F) << 6) | trail(1);
    position += 2;
  } else if (lead < 0xF0) {
    code_point = ((lead & 0x0F) << 12) | (trail(1) << 6) | trail(2);
    position += 3;
  } else {
    code_point = ((lead & 0x07) << 18) | (trail(1) << 12) | (trail(2) << 6) | trail(3);
    position += 4;
  }
  return code_point;
}

// UTF-16 code units to UTF-8, strictly: an unpaired surrogate gives
// std::nullopt.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);

// Valid UTF-8 text to UTF-16 code units (characters beyond U+FFFF as
// surrogate pairs). Precondition: `text` is valid UTF-8.
std::u16string utf8_to_utf16(std::string_view text);

// `bytes` as text, each maximal invalid UTF-8 sequence replaced by U+FFFD
// (for names from the file system, which need not be UTF-8).
std::string lossy_utf8(std::string_view bytes);

}  // namespace vorlane
