// Plain-text search over one document: its file name and its text, the
// way search in files matches without regular expressions.
//
// Case is ignored the way the page's own lower-casing ignores it: each
// character is lower-cased on its own (full mapping: "İ" becomes "i" and a
// combining dot; no context, so "Σ" is always "σ"), the query too, and the
// lower-cased query is looked for in the lower-cased text. Offsets are
// those of the original characters, in UTF-16 code units: a match that
// begins or ends inside the lower case of one character covers that whole
// character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "search/regex_search.h"

namespace vorlane::search {

// The lower case of UTF-8 `text`, character by character, as above.
std::string lower_case_each_character(std::string_view text);

// The first occurrence in the name (line 1, the name as line text), then,
// unless `filename_only`, every non-overlapping occurrence in every line
// (lines split at line feeds, a carriage return staying in its line), left
// to right, within `limits`. An empty query (or one holding a line feed,
// which no line can) finds nothing in the text; an empty query nothing at
// all.
std::vector<SearchMatch> plain_search_body(std::string_view name, std::string_view text,
                                           std::string_view query, bool filename_only,
                                           const SearchLimits& limits = {});

}  // namespace vorlane::search
