// Error texts that quote what the page sent.
//
// An error names the value it refused so that a person can tell which one
// it was, but never repeats an argument of megabytes: a quoted value is cut
// to kQuotedValueLimit characters followed by "…". The JSON reader's own
// messages lose their internal "[json.exception.KIND.N] " tag and have the
// text they quote cut the same way.
#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace vorlane {

inline constexpr std::size_t kQuotedValueLimit = 100;

// `text` when it has at most `limit` characters (code points; a byte that
// is not part of valid UTF-8 counts as one), else its first `limit`
// characters followed by "…". Never cuts inside a UTF-8 sequence.
std::string clip_characters(std::string_view text, std::size_t limit);

// A value as an error text quotes it: clip_characters(text, limit).
inline std::string clip_for_error(std::string_view text, std::size_t limit = kQuotedValueLimit) {
  return clip_characters(text, limit);
}

// The message of a JSON reader exception without its "[json.exception...]"
// tag, with the input it quotes ("last read: '...'") cut by clip_for_error.
// Any other exception's what() passes through clipped to a few hundred
// characters.
std::string json_reader_error_text(const std::exception& error);

}  // namespace vorlane
