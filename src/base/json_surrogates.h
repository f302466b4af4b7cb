// Lone surrogate escapes in JSON text from the page.
//
// A JavaScript string may hold a surrogate code unit without its partner
// (a cut emoji, say), and JSON.stringify writes it as an escape such as
// "\ud800". The JSON reader refuses such an escape, which would make a
// document holding one impossible to save or back up. The page's own
// encoder (TextEncoder) writes U+FFFD in its place; so does the back end,
// by rewriting the escape before the text is read.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// Whether `json_text` has a \uD800-\uDFFF escape that is not a high
// surrogate escape directly followed by a low surrogate escape. Escaped
// backslashes ("\\ud800" is a backslash and text) are told apart.
bool has_lone_surrogate_escape(std::string_view json_text);

// Rewrites each lone surrogate escape of `json_text` to \uFFFD in place;
// the text keeps its length. Valid pairs and all other text stay as they
// are.
void replace_lone_surrogate_escapes(std::string& json_text);

// `json_text` with its lone surrogate escapes rewritten, or std::nullopt
// when it has none (the common case, which copies nothing).
std::optional<std::string> without_lone_surrogate_escapes(std::string_view json_text);

}  // namespace vorlane
