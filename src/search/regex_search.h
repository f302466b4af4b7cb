// Regular-expression search over one document: its file name and its text,
// as the workspace search asks for it.
//
// The query is compiled once with RE2's default options (case-sensitive,
// Unicode, "." not matching a line feed, ^ and $ at the ends of the line
// being searched) but a smaller memory budget, with \d, \w, \s and their
// negations made Unicode-aware.
// The name is searched for its first match, then (unless only names are
// wanted) every line of the text for all its matches, left to right without
// overlap. Offsets count UTF-16 code units, the page's string indices.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vorlane::search {

struct SearchMatch {
  std::uint32_t line = 0;  // 1-based; 1 for the match in the name
  std::string line_text;   // the whole line, or the whole name
  std::size_t match_start = 0;
  std::size_t match_end = 0;
};

// How much one call answers at most. A person reads a few hundred matches;
// these bounds only stop a query such as "." on a huge one-line file from
// copying that line once per character. The first matches in order are
// kept.
struct SearchLimits {
  std::size_t max_matches = 10'000;
  // Sum of the lengths of the `line_text` copies. The first match is always
  // answered, however long its line.
  std::size_t max_line_text_bytes = 16u << 20;
};

// Error: "invalid_regex" when the query does not compile, including
// patterns beyond RE2's size limits and beyond the compile memory budget
// (576 KiB), which keeps a pathological query from holding the main thread.
//
// Lines are the pieces between line feeds: a carriage return stays at the
// end of its line, a text ending in a line feed has a final empty line, and
// an empty text is one empty line. An empty match right where the previous
// match ended is not reported.
Result<std::vector<SearchMatch>> search_regex_body(std::string_view name, std::string_view text,
                                                   std::string_view query, bool filename_only,
                                                   const SearchLimits& limits = {});

}  // namespace vorlane::search
