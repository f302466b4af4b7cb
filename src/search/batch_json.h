// The form in which search in files sends its matches to the page: one
// JSON text per batch,
//   {"files": [{"path": P, "matches": [line, matchStart, matchEnd, line,
//     matchStart, matchEnd, ...], "lines": [lineText, ...]}, ...]}
// where "matches" holds three numbers a match and "lines" the line texts of
// the file's first matches (none, some or all: the search's first thousand
// matches and a match in a file's name, whose text is the name). Flat
// numbers are what the page parses fastest, and it makes no object per
// match: it builds those only for the matches it shows. Each file's
// positions are written by the worker that matched it, so sending only
// joins them and adds the few line texts.
#pragma once

#include <string>
#include <vector>

#include "search/workspace_search.h"

namespace vorlane::search {

// One file's part up to its line texts: {"path": ..., "matches": [...]
std::string encode_file_matches(const std::string& path, const std::vector<SearchMatch>& matches);

// A batch of files whose `encoded` parts are filled, each with the line
// texts of its first `line_count` matches.
std::string encode_batch(const std::vector<FileMatches>& files);

}  // namespace vorlane::search
