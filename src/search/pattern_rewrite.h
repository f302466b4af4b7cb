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

#include <string>
#include <string_view>

namespace vorlane::search {

struct RewrittenPattern {
  std::string line;
  std::string text;
};

RewrittenPattern rewrite_pattern(std::string_view query);

}  // namespace vorlane::search
