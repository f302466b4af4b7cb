// The form in which search in files sends its matches to the page: one
// JSON text per batch,
//   {"files": [{"path": P, "matches": [[line, matchStart, matchEnd, lineText], ...]}, ...]}
// where a file sent without its line texts has [line, matchStart, matchEnd]
// (but for a match in its name, which keeps the name as its line text).
// The page parses one string faster than the same value written out as a
// script, and arrays faster than objects with keys; each file's part is
// written by the worker that matched it, so sending only joins them.
#pragma once

#include <string>
#include <vector>

#include "search/workspace_search.h"

namespace vorlane::search {

// One file's part: {"path": ..., "matches": [...]}.
std::string encode_file_matches(const std::string& path, const std::vector<SearchMatch>& matches,
                                bool with_lines);

// A batch of files whose `encoded` parts are filled.
std::string encode_batch(const std::vector<FileMatches>& files);

}  // namespace vorlane::search
