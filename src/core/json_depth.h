// Bracket nesting of a JSON text, measured before parsing, so that texts
// from outside (page messages, settings files, provider replies) nested
// deeper than a reader should recurse are refused up front.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlane {

// The deepest nesting of arrays and objects in `text`, counting brackets
// outside strings only (escapes inside strings are skipped). Stops early and
// returns limit + 1 once the nesting goes past `limit`; then, if
// `offset_past_limit` is given, it receives the offset of the bracket that
// went too deep. Unbalanced closing brackets never make the depth negative.
std::size_t json_nesting_depth(std::string_view text, std::size_t limit,
                               std::size_t* offset_past_limit = nullptr);

}  // namespace vorlane
