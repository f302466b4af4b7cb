// Rewriting a search query before RE2 compiles it.
//
// Two forms come out of one query:
// - the line form, searched on one line at a time: the query with \d, \w,
//   \s and their negations replaced by their Unicode sets (inside and
//   outside bracketed classes);
// - the text form, searched over the whole text to find the next line that
//   can hold a match: the line form with every anchor made a line anchor
//   (^ and \A become (?m:^), $ and \z become (?m:$)). Any match of the line
//   form inside one line is then also a match of the text form at the same
//   place, so no line before the text form's next match holds a match.
//
// Everything else, \Q...\E literals included, passes through unchanged for
// RE2 to accept or refuse.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace vorlane::search {

struct RewrittenPattern {
  std::string line;
  std::string text;
};

// Both forms of `query`; std::nullopt as soon as either form would grow
// past `max_size` bytes (each Unicode shorthand class writes about 13 KB,
// so a query of a few thousand of them would otherwise cost gigabytes
// before the engine refuses it).
std::optional<RewrittenPattern> rewrite_pattern(
    std::string_view query, std::size_t max_size = std::numeric_limits<std::size_t>::max());

}  // namespace vorlane::search
