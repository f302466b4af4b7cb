// The rules for names the user types for new files and folders, and the
// choice of a free name when a file is copied or moved into a folder.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// `parent` joined with the new `name`, when the name passes every rule:
// not empty; no leading or trailing white space; not "." or ".."; not
// ending in a space or a dot; no control characters (below U+0020,
// U+007F..U+009F) and none of " * / : < > ? \ |; exactly one path
// component; and the part before the first dot is no reserved device name
// (CON, PRN, AUX, NUL, COM1..COM9, LPT1..LPT9, any ASCII case), so that
// the file can also live on a Windows disk. A broken rule gives
// "invalid_file_name"; a parent that is no existing folder (following
// links) gives "parent_directory_missing".
Result<std::string> validate_child_path(std::string_view parent, std::string_view name);

// The name checks of validate_child_path alone (no file system access).
bool is_valid_file_name(std::string_view name);

// The n-th numbered form of `file_name`: stem + " (n)" + "." + extension
// ("notes (2).md", "archive.tar (1).gz", ".gitignore (1)", "README (1)").
// The stem is "file" when it is not valid UTF-8.
std::string numbered_file_name(std::string_view file_name, int n);

// A destination for `source` in folder `destination_dir` where nothing
// exists yet: the source's own name, else the first free numbered name
// (n = 1..9999). The source path itself is never chosen. Errors:
// "invalid_source_file" (the source has no file name),
// "destination_name_exhausted".
Result<std::string> unique_destination_path(std::string_view destination_dir,
                                            std::string_view source);

// Whether anything (a dangling link included) exists at `path`.
bool path_exists(const std::string& path);

}  // namespace vorlane
