// UTF-8 for the whole back end: validity as the Encoding Standard's decoder
// defines it (shortest forms only, no surrogates, nothing above U+10FFFF),
// lossy decoding of bytes that need not be UTF-8 (file names, provider
// replies), and the conversions to and from UTF-16 that the text encodings
// need. Validation and lossy decoding share one decoder, ICU's U8_NEXT, so
// they can never disagree about where a character ends.
#pragma once

#include <unicode/utf8.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// The length of the longest valid UTF-8 prefix of `bytes`; equal to
// bytes.size() exactly when all of it is valid.
std::size_t valid_utf8_prefix(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
  return valid_utf8_prefix(bytes) == bytes.size();
}

// `bytes` as text: unchanged when it is valid UTF-8, otherwise with each
// maximal ill-formed subsequence replaced by one U+FFFD ("\xEF\xBF\xBD"),
// the way browsers decode bytes. A truncated character counts as one
// ill-formed subsequence; a byte that cannot start or continue one (an
// overlong lead, a surrogate's second byte) counts on its own, so
// "\xED\xA0\x80" gives three replacements.
std::string lossy_utf8(std::string_view bytes);

// Appends the UTF-8 form of `code_point` (a Unicode scalar value).
inline void append_utf8(std::string& out, char32_t code_point) {
  char bytes[U8_MAX_LENGTH];
  std::size_t length = 0;
  U8_APPEND_UNSAFE(bytes, length, code_point);
  out.append(bytes, length);
}

// Reads the code point at `position` of valid UTF-8 text and advances past
// it. Precondition: `text` is valid UTF-8 and position < text.size().
inline char32_t next_code_point(std::string_view text, std::size_t& position) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  UChar32 code_point;
  U8_NEXT_UNSAFE(data, position, code_point);
  return static_cast<char32_t>(code_point);
}

// UTF-16 code units to UTF-8, strictly: an unpaired surrogate gives
// std::nullopt.
std::optional<std::string> utf16_to_utf8(std::u16string_view units);

// Valid UTF-8 text to UTF-16 code units (characters beyond U+FFFF as
// surrogate pairs). Precondition: `text` is valid UTF-8.
std::u16string utf8_to_utf16(std::string_view text);

}  // namespace vorlane
