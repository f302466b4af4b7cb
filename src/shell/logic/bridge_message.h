// The page's command messages and the shell's replies, as JSON text.
//
// The page posts one string per call: {"cmd": NAME, "args": {...}}. The
// shell answers with one string: {"ok": VALUE} or {"err": "TEXT"}.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "core/json_depth.h"

namespace vorlane::shell {

// Arrays and objects may nest this deep in one message; deeper ones are
// refused before parsing, so no message can exhaust the stack of the JSON
// reader or of the code that later walks or frees the value.
inline constexpr std::size_t kMaxMessageDepth = 128;

struct BridgeMessage {
  std::string command;
  // The call's arguments as sent; an empty object when the page sent none.
  Json args;
};

// Parses one message. A lone surrogate escape ("\ud800" without its pair)
// reads as U+FFFD. Errors (all starting "invalid message: "): nesting
// deeper than kMaxMessageDepth, text that is not JSON (the reader's text
// without its internal tag, quoting at most 100 characters of the input),
// a value that is not an object, a missing or non-string "cmd".
Result<BridgeMessage> parse_bridge_message(std::string_view text);

// The command name when `text` begins exactly as the bridge writes every
// call, `{"cmd":"NAME",` with NAME free of escapes; otherwise nullopt.
// Lets the shell decide where to parse a call before parsing it: the full
// parse must still find the same name.
std::optional<std::string_view> leading_command_name(std::string_view text);

// The reply text for one outcome. Invalid UTF-8 inside strings is replaced
// rather than failing, so every reply can be written.
std::string encode_reply(const Result<Json>& outcome);

// A JSON value as a JavaScript expression (JSON text with U+2028 and
// U+2029 escaped, which older script engines reject inside strings).
std::string to_script_literal(const Json& value);

}  // namespace vorlane::shell
