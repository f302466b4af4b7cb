// Reading provider replies as JSON: parsing one value with a nesting bound,
// and looking values up by JSON Pointer.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vorlane::ai {

// Deepest nesting of arrays and objects accepted in a provider reply; deeper
// input is refused before the recursive parser could exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// `text` parsed as exactly one JSON value (white space around it allowed),
// or std::nullopt for anything else: empty text, trailing content, invalid
// UTF-8, numbers out of range, or nesting deeper than kMaxJsonDepth. A lone
// surrogate escape ("\ud800" without its pair) reads as U+FFFD.
std::optional<Json> parse_json_value(std::string_view text);

// The value that the RFC 6901 pointer names inside `root` ("" is the root
// itself), or nullptr when it does not resolve. Array tokens must be
// decimal indexes without leading zeros.
const Json* json_at(const Json& root, std::string_view pointer);

// The string at `pointer`, or nullptr when it does not resolve or is not a
// JSON string.
const std::string* json_string_at(const Json& root, std::string_view pointer);

}  // namespace vorlane::ai
