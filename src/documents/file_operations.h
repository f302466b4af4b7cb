// Changes the workspace tree makes to folders: new folders and files,
// rename, removal, and four ways of putting a file into a folder.
//
// Every operation works on path strings, keeps no state, and never replaces
// something it did not mean to: new names are created exclusively, renames
// do not replace, and only the explicit overwriting copy replaces a file
// (in one step, through a temporary file).
#pragma once

#include <string>

#include "base/result.h"

namespace vorlane {

// Creates the folder `name` in `parent_dir` (not its parents). Errors:
// "invalid_file_name", "parent_directory_missing", "directory_exists"
// (anything at all is there), or the operating system's text.
Status create_directory_named(const std::string& parent_dir, const std::string& name);

// Creates the file `name` in `parent_dir` with the UTF-8 `content`, flushed
// to disk. Errors: "invalid_file_name", "parent_directory_missing",
// "file_exists" (also when the name is taken between check and create),
// or the text of a failed write, which leaves the partly written file.
Status create_file_named(const std::string& parent_dir, const std::string& name,
                         std::string_view content);

// Renames the file or folder `old_path` to `new_name` in the same folder.
// Errors: "parent_directory_missing", "invalid_file_name", "file_exists"
// (the new name is taken, even by something that appears meanwhile: the
// rename never replaces), or the operating system's text.
Status rename_path_to(const std::string& old_path, const std::string& new_name);

// Removes `path`: a folder with everything in it, anything else as a file.
// A symbolic link is removed itself, never followed, and links inside a
// removed folder are removed as links, so nothing outside is touched.
Status remove_path_at(const std::string& path);

// The copies below read only regular files (links followed): a source that
// is a device, FIFO or socket fails with "invalid_source_file" before it is
// opened, a folder with the system's "Is a directory" text.

// Copies the file `source` into `destination_dir` under a free name (its
// own, else "stem (n).ext"); gives the new path. Errors:
// "invalid_source_file", "destination_name_exhausted", "file_exists", or
// the operating system's text; a failed copy leaves no destination.
Result<std::string> copy_file_into(const std::string& source, const std::string& destination_dir);

// Moves `source` into `destination_dir` under a free name: a rename that
// never replaces, or, when renaming fails (another file system), a copy
// followed by removing the source. Errors as copy_file_into, plus the text
// of a failed removal of the source (the copy is then removed again).
Result<std::string> move_file_into(const std::string& source, const std::string& destination_dir);

// Copies `source` into `destination_dir` under its own name only. Errors:
// "invalid_source_file", "file_exists" (the name is taken, or it is the
// source itself), or the operating system's text.
Result<std::string> copy_file_into_strict(const std::string& source,
                                          const std::string& destination_dir);

// Copies `source` into `destination_dir` under its own name, replacing a
// file there in one step (a temporary file beside it, renamed over it). The
// result has the source's permission bits. Errors: "invalid_source_file"
// (also for a copy onto the source itself), "parent_directory_missing",
// "temporary_file_name_exhausted", or the operating system's text.
Result<std::string> copy_file_into_overwrite(const std::string& source,
                                             const std::string& destination_dir);

}  // namespace vorlane
