// Opening a file for reading only when it is a regular file.
//
// Devices, FIFOs and sockets are never read: /dev/zero never ends, a FIFO
// waits for a writer, and a terminal or socket may never answer, each of
// which would hold the main thread or fill the memory. The path is checked
// before it is opened (so no device driver sees an open), opened without
// blocking, and the open file is checked again (the path may have been
// replaced in between). Symbolic links are followed: a link to a regular
// file is that file, a link to a device is a device.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "base/result.h"
#include "base/unique_fd.h"

namespace vorlane {

// Read by read_text_file and read_file: the path names a device, FIFO,
// socket or other file that is neither a regular file nor a folder.
inline constexpr const char* kFileNotRegular = "not_a_regular_file";
// The file is larger than the caller's limit.
inline constexpr const char* kFileTooLarge = "file_too_large";

struct RegularFile {
  UniqueFd fd;
  std::uint64_t size = 0;  // at the time of the check
};

struct RegularFileRules {
  // Files larger than this fail with kFileTooLarge before any read.
  std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max();
  // The error for a path that does not exist; empty: the operating system's
  // text ("No such file or directory (os error 2)").
  std::string missing_error;
  // The error for a special file (not regular, not a folder).
  std::string special_error = kFileNotRegular;
};

// open(2) of `path` with `flags` and O_NONBLOCK, so that a FIFO or device
// never holds the caller -- except that a regular file a save holds a write
// lease on (documents/write_lease.h), whose open would block, is waited
// for: it is opened again through a descriptor that pins the same file, so
// nothing put in its place meanwhile is opened. Gives the descriptor, or -1
// with errno set.
int open_nonblocking_or_wait_for_lease(const std::string& path, int flags);

// Opens `path` read-only, waiting while a save holds the file (above). Errors, in the order they
// are checked: the missing error (or the system's text) for a path that does not exist; the
// system's text for any other failed lookup or open; a folder gives the
// system's "Is a directory (os error 21)" as reading it would; any other
// file that is not regular gives `special_error`; a file larger than
// `max_bytes` gives kFileTooLarge.
Result<RegularFile> open_regular_file(const std::string& path, const RegularFileRules& rules = {});

}  // namespace vorlane
