// Folder listings for the workspace tree and the folder test.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vorlane {

struct DirEntry {
  std::string name;     // the entry's name, U+FFFD for bytes that are not UTF-8
  std::string path;     // the listed folder joined with the name
  bool is_dir = false;  // a folder itself, not a symbolic link to one
};

// {"name", "path", "is_dir"} in that order.
Json dir_entry_json(const DirEntry& entry);

// A listing as `list_dir` answers it: an array of `dir_entry_json`s, the
// entries' texts moved into it.
Json dir_entries_json(std::vector<DirEntry> entries);

// The entries of folder `path` ("." and ".." left out, hidden ones kept),
// folders first, then by the Unicode lower-case form of the name compared
// code point by code point; equal keys keep the folder's own order. A
// failure to open or read the folder is the operating system's text.
Result<std::vector<DirEntry>> list_directory(const std::string& path);

// The first entries of a folder's listing, for a view that shows the head of
// a large folder before the rest has crossed over.
struct DirectoryHead {
  std::vector<DirEntry> entries;  // the first entries of `list_directory`, in its order
  std::size_t total = 0;          // how many entries the whole folder holds
};

// The first `count` entries of `list_directory(path)` (all of them when the
// folder holds fewer), the same entries in the same order, and the folder's
// number of entries. Only the head is sorted, so it costs little more than
// reading the folder. Failures as `list_directory`'s.
Result<DirectoryHead> list_directory_head(const std::string& path, std::size_t count);

// The listing order: true when `a` comes before `b`.
bool dir_entry_less(const DirEntry& a, const DirEntry& b);

// Whether `path` is a folder, following links; a path whose metadata cannot
// be read (a missing one included) is the operating system's text.
Result<bool> path_is_directory(const std::string& path);

}  // namespace vorlane
