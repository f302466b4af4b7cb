// Search in files: one job that lists the workspace's Markdown files, reads
// them (with the documents' encoding detection) and matches them on the
// runtime's worker pool, handing the matches on in batches, in list order,
// as they are found.
//
// The list is the one the workspace's other views show: each root walked
// breadth first (a folder's entries in listing order, folders first;
// sub-folders whose name starts with "." skipped, symbolic links to
// folders not followed, so a link loop cannot trap the walk), files whose
// name ends in ".md" or ".markdown" in any letter case; then the recent
// files with such a name; each path once. A folder that cannot be listed
// and a file that cannot be read (gone, not a regular file, larger than a
// document may be, not decodable) are left out; such a file still counts.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "base/result.h"
#include "core/runtime.h"
#include "search/regex_search.h"

namespace vorlane::search {

struct WorkspaceSearchRequest {
  std::vector<std::string> roots;
  std::vector<std::string> recent;
  // Searched as given; an empty query finds nothing and lists nothing.
  std::string query;
  bool filename_only = false;
  // RE2 with the search_regex rules; otherwise plain text, ignoring case.
  bool use_regex = false;
};

// The matches of one file, in the order search_regex and the plain search
// give them.
struct FileMatches {
  std::string path;
  // Without an encoder: every match. With one: the first `line_count`
  // matches, whose line texts go with the file (the rest are in `encoded`).
  std::vector<SearchMatch> matches;
  // What WorkspaceSearchOutput::encode made of the matches' positions;
  // empty without an encoder.
  std::string encoded;
  // The number of matches, from the first, sent with their line texts.
  std::size_t line_count = 0;
};

// How the job hands its results on. `send` gets each batch; the batches
// together hold every file with a match, in list order. A large file at
// the head of the list may come in two parts one after the other, the
// matches of its first lines (sent as the first results while the rest is
// searched) and then the others. The first batch goes as soon as a match
// is known; later ones gather what is found over
// `batch_interval`, so the page takes a few messages a second, not one per
// file.
struct WorkspaceSearchOutput {
  std::function<void(std::vector<FileMatches>)> send;
  // Optional: turns one file's match positions into the form they are sent
  // in, on the worker that found them, so that the thread that sends only
  // joins. The line texts stay out of it: `send` writes those of the
  // file's first `line_count` matches.
  std::function<std::string(const std::string& path, const std::vector<SearchMatch>& matches)>
      encode;
  // With an encoder: the first this many matches of the search keep their
  // line texts (the page shows them without asking), later ones are sent
  // as positions only (the page reads the lines it shows of those itself);
  // a match in a file's name always keeps its text, the name.
  std::size_t lines_for_first = std::numeric_limits<std::size_t>::max();
  std::chrono::milliseconds batch_interval{60};
  // A batch is sent early once it holds this many matches, so that no
  // single message makes the page parse megabytes in one go (20,000 are
  // about 250 KB). Each message also costs the window's thread and the
  // page's a task of its own: a search of 80,000 matches used about 7 %
  // less CPU time in 5 batches than in 16.
  std::size_t max_batch_matches = 20000;
  // After the first batch nothing more is sent for this long (but at the
  // end), so the page can draw the first results before it takes in the
  // rest.
  std::chrono::milliseconds first_pause{16};
};

inline constexpr std::string_view kSearchCancelled = "search_cancelled";

// The name a file's path is searched by: its last component, after the last
// "/" or "\" (trailing ones ignored), as the page names it.
std::string_view searched_name(std::string_view path);

// Runs one search on the calling thread (listing and ordering) and up to
// `workers` tasks on `runtime` (reading and matching), and returns the
// number of files listed once every batch has been sent. Errors:
// "invalid_regex" (before anything is listed) and "search_cancelled" once
// `cancelled` is set; after it is set no batch is sent, and the job ends
// within one file's work per worker.
Result<std::size_t> run_workspace_search(const WorkspaceSearchRequest& request, Runtime& runtime,
                                         const std::atomic<bool>& cancelled,
                                         const WorkspaceSearchOutput& output, unsigned workers = 0);

}  // namespace vorlane::search
