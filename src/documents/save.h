// Saving documents and writing files for the page.
//
// An existing document is rewritten in place through one descriptor, held
// from the conflict check to the last byte, behind a backup copy of its old
// bytes in the system temporary folder: its identity survives the save, and
// a failed write is undone from the backup. A document that does not exist
// yet, and every `write_file`, goes through a temporary file beside the
// target that is renamed over it (atomic_write.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "documents/text_encoding.h"

namespace vorlane {

// Test seam: failures to simulate in the steps of an in-place save that a
// test cannot provoke with a real fault. Empty texts mean "no fault".
struct SaveFaults {
  // Replaces the outcome of the in-place rewrite, after the real write.
  std::string rewrite_error;
  // Replaces the outcome of the restore from the backup.
  std::string restore_error;
};

// Saves `content` to `path` in `encoding`.
//  - The text is encoded first; "text_encoding_invalid" or
//    "text_encoding_unrepresentable" leave the file untouched.
//  - A missing file: with `expected_content` "file_not_found"; without it
//    the bytes are written atomically (missing folders created).
//  - With `expected_content` the file's current text, decoded by its own
//    encoding and mark, must equal it, else "file_changed".
//  - The old bytes are copied into a backup ("vorlane-save-backup" name
//    scheme, mode 0600, created exclusively) in `temp_dir`; then the file is
//    rewritten, truncated and flushed in place. If that fails the backup is
//    copied back: the error is the write failure's text, plus
//    "; rollback failed: " + the restore failure + "; original backup: " +
//    the quoted backup path when the restore fails too (the backup is then
//    kept).
// The reply is the saved file's identity, read by opening `path` again;
// std::nullopt when it cannot be read (the save still succeeded).
Result<std::optional<std::string>> save_text_file(
    const std::string& path, std::string content, const TextEncoding& encoding,
    const std::optional<std::string>& expected_content, const std::string& temp_dir,
    const SaveFaults* faults = nullptr);

// Creates the new file `path` (and the folders above it) with `data`,
// flushed to disk. An existing path (a dangling link included) gives
// "file_exists" and is left alone; a failed write removes the new file.
Status write_new_binary_file(const std::string& path, std::string_view data);

// `text` quoted the way error texts show paths: in double quotes, with
// backslashes and double quotes escaped by a backslash (and U+FFFD for
// bytes that are not UTF-8, so the error stays valid JSON text).
std::string quoted_path(std::string_view text);

}  // namespace vorlane
