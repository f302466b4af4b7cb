// Small helpers over open file descriptors shared by the reading, saving
// and copying code: whole-file reads and descriptor-to-descriptor copies
// that retry interruptions and report the operating system's text.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// Reads from `fd`'s current offset to the end of the file. A file that
// grows past `max_bytes` while it is read fails with "file_too_large".
Result<std::string> read_to_end(
    int fd, std::uint64_t max_bytes = std::numeric_limits<std::uint64_t>::max());

// Writes all of `bytes` at `offset` of `fd` with pwrite (the file's own
// offset is left alone), retrying interruptions and short writes.
Status write_all_at(int fd, std::string_view bytes, std::uint64_t offset);

// Copies everything from `source`'s current offset to the end (at most
// `limit` bytes) into `destination` at its current offset; gives the number
// of bytes copied.
Result<std::uint64_t> copy_to_end(int source, int destination,
                                  std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

}  // namespace vorlane
