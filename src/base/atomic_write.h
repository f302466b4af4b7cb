// Replacing a file's contents in one step: the bytes go to a hidden
// temporary file beside the target, are flushed to disk and then renamed
// over the target, so a reader (or a crash) sees either the old file or the
// complete new one, never a half-written mix.
//
// The same temporary-name scheme serves the save backups in the system
// temporary folder and the copies of the file operations.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/unique_fd.h"

namespace vorlane {

// The mode a new file is created with when the caller has no reason to ask
// for another; the process umask narrows it (usually to 0644).
inline constexpr int kDefaultFileMode = 0666;

// A freshly created temporary file, open for reading and writing.
struct TemporaryFile {
  std::string path;
  UniqueFd fd;
};

// The name of the n-th temporary file for `path`:
// "." + last component + ".vorlane-" + process id + "-" + n + ".tmp". The
// last component is "document" when `path` has none or it is not valid
// UTF-8.
std::string temporary_file_name(std::string_view path, std::uint64_t n);

// Creates a new temporary file in the folder of `path` and opens it for
// reading and writing. The file is created exclusively and never through a
// symbolic link (O_CREAT|O_EXCL|O_NOFOLLOW), with `mode` narrowed by the
// umask. Each of up to 128 attempts takes its number from
// temporary_file_counter(); a name that exists already moves on to the
// next number. Errors: "parent_directory_missing" (the path has no
// folder), "temporary_file_name_exhausted" (128 names in a row exist), or
// the operating system's text of any other failed create.
Result<TemporaryFile> temporary_file_path(const std::string& path, int mode = kDefaultFileMode);

// Writes `bytes` to `path` through a temporary file beside it: creates the
// missing folders above `path`, writes and fsyncs the temporary file,
// renames it over `path` and fsyncs the folder, so on success the new
// contents are on disk. On failure the temporary file is removed and the
// target is untouched.
//
// A new file is created with `mode` narrowed by the umask. A file that is
// replaced keeps its permission bits, except read and write permissions
// that `mode` does not grant (so a private mode such as 0600 also makes an
// older, wider file private). A symbolic link at `path` is replaced by the
// regular file, not followed. A device node, FIFO or socket at `path` is
// never replaced: "not_a_regular_file", nothing written.
//
// Errors: "not_a_regular_file", "parent_directory_missing",
// "temporary_file_name_exhausted", or the operating system's text of the
// failed step.
Status write_file_atomically(const std::string& path, std::string_view bytes,
                             int mode = kDefaultFileMode);

// Writes all of `bytes` to `fd` at its current offset, retrying partial
// writes and interruptions; the error is the operating system's text.
Status write_all(int fd, std::string_view bytes);

// Flushes the folder entry changes of `folder` to disk (after a rename or a
// create). File systems that cannot sync a folder (EINVAL) count as done.
Status sync_folder(const std::string& folder);

}  // namespace vorlane
