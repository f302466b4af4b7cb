// Decoding what a provider sends back: the event stream of a streamed
// reply (with a delta to the page for every event that carries text or
// reasoning), the text of a reply that came as one JSON document, and the
// error string of an unsuccessful reply.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_protocol.h"
#include "base/json.h"
#include "base/result.h"

namespace vorlane::ai {

// Longest unterminated line held while waiting for its line feed.
inline constexpr std::size_t kMaxPendingBytes = 1'048'576;

// Receives one delta: {"text": answer piece, "reasoning": reasoning piece}.
using AiDeltaSink = std::function<void(const Json& delta)>;

// The decoding state of one streamed reply.
struct AiStreamState {
  std::string pending;                  // bytes after the last line feed
  std::vector<std::string> data_lines;  // "data:" values of the open event
  std::string text;                     // answer text so far
  bool finished = false;                // a regular end was seen
  // Bound of `text`; going over it is "ai_response_invalid".
  std::size_t max_text_bytes = 16u << 20;
  // How much of `pending` is known to hold no line feed.
  std::size_t scanned = 0;
};

// Consumes one chunk of the body (split anywhere): completes lines, handles
// every event a blank line ends, sends its delta and updates the state.
// Errors: "ai_response_invalid" (a line that is not UTF-8, more than
// kMaxPendingBytes without a line feed, a payload that is not one JSON
// value or carries a top-level "error"), "ai_response_incomplete" (a finish
// or stop reason that is not a regular end).
Status parse_ai_stream(AiStreamState& state, std::string_view chunk, AiProtocol protocol,
                       const AiDeltaSink& on_delta);

// Ends the stream: the last open event is handled (unless the stream has
// already ended regularly, when whatever follows is ignored), then the
// trimmed answer text is the result; "ai_response_incomplete" without a
// regular end, "ai_response_empty" when no answer text is left.
Result<std::string> finish_ai_stream(AiStreamState& state, AiProtocol protocol,
                                     const AiDeltaSink& on_delta);

// The texts of the parts or content blocks in `parts` (may be nullptr or
// not an array): every element's "text" string, skipping thought parts.
std::vector<std::string> collect_part_texts(const Json* parts);

// The trimmed text of a whole (non-streamed) reply, or "ai_response_empty".
Result<std::string> extract_ai_reply_text(const Json& reply, AiProtocol protocol);

// "ai_http_" + status + ": " + message, the message being "/error/message"
// or "/message" of the JSON body when that is a string, else the first 240
// characters of the body.
std::string ai_http_error_text(std::uint16_t status, std::string_view body);

// ai_http_error_text with every occurrence of `key` replaced by
// "[redacted]"; the key is removed from the body before the 240-character
// cut, so no fragment of it can survive the cut.
std::string ai_redacted_http_error_text(std::uint16_t status, std::string_view body,
                                        std::string_view key);

}  // namespace vorlane::ai
