// How much one bridge message or reply may carry, and what happens past it.
//
// A message is refused, with an error reply, before the shell converts it
// from the page's string, and a reply too long for the page is answered
// with an error instead: a JavaScript string holds at most 2^31 - 1
// characters, and anything near that costs gigabytes on both sides.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/document_limits.h"
#include "base/json.h"
#include "base/result.h"

namespace vorlane::shell {

// The largest message and reply, in characters. The biggest document the
// editor accepts travels as one JSON string in which each NUL or other
// control character takes six characters ("\u0000"); one megabyte more
// covers the other arguments and the envelope.
inline constexpr std::size_t kMaxBridgeMessageLength =
    6 * static_cast<std::size_t>(kMaxDocumentBytes) + (std::size_t{1} << 20);
static_assert(kMaxBridgeMessageLength < (std::size_t{1} << 31) - 1,
              "a message must fit in one JavaScript string");

// The limit of this run: kMaxBridgeMessageLength, or a smaller positive
// whole number given as `override_text` (a test hook; anything else,
// including a larger number, is ignored).
std::size_t bridge_message_limit(const char* override_text);

// The error for a message of `length` characters over `limit`.
std::string message_too_large(std::size_t length, std::size_t limit);

// The reply text for `outcome` (see encode_reply), or, when that text has
// more than `limit` bytes, the error reply "the reply is too large for the
// page (N bytes; the limit is L)". The UTF-8 text is never shorter than the
// page's string of it, so a text within the limit in bytes is within it in
// characters. Never throws: a reply that cannot be built (memory) is
// answered with an error text too.
std::string encode_reply_within(const Result<Json>& outcome, std::size_t limit);

}  // namespace vorlane::shell
