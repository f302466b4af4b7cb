// Text helpers shared by the AI modules: Unicode white-space trimming,
// cutting by characters, UTF-16 length, and the removal of an API key from
// texts that leave the back end. UTF-8 validation and lossy decoding are
// the back end's common ones (base/utf8.h).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane::ai {

// The text without the characters of the Unicode White_Space property at
// either end. Trimming stops at the first byte sequence that is not valid
// UTF-8, so invalid input is never cut in the middle of a sequence.
std::string_view trim_unicode_whitespace(std::string_view text);

// The first `count` characters (Unicode scalar values) of valid UTF-8 text;
// the whole text when it is shorter.
std::string_view first_characters(std::string_view text, std::size_t count);

// Number of UTF-16 code units the valid UTF-8 text needs.
std::size_t utf16_length(std::string_view text);

// `text` with every occurrence of `key` replaced by "[redacted]", scanning
// left to right without overlaps. An empty key leaves the text unchanged.
std::string redact_api_key(std::string_view text, std::string_view key);

}  // namespace vorlane::ai
