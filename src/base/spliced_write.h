// Writing a large buffer into a file without the kernel reading it through
// this process's addresses: the buffer's pages are lent to a pipe
// (vmsplice) and moved from there into the file (splice), so the kernel
// copies from its own mapping of the same memory.
//
// Why: a save writes a text that was made a moment before (decoded from the
// page's message, encoded). On virtual machines with shadow page tables,
// the kernel's first touch of each freshly made page of a process costs a
// trip to the hypervisor: a plain write() of a fresh 50 MB buffer ran at a
// tenth of the speed of the same write from a buffer written before. The
// pipe route reads the pages through the kernel's own mapping instead, and
// costs about as much as a plain write elsewhere.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// Writes all of `bytes` at `offset` of the regular file `fd` (the file's
// own offset is left alone). The bytes go in steps that each end on a
// 4 KiB boundary of the file, and the kernel stops a step only between
// pages, as it stops a plain write(): a process killed part-way leaves the
// file with whole pages of the new bytes from `offset` on, never a piece
// of one. A descriptor or file system that takes no splice (opened for
// appending, a file system without it) is written with pwrite instead;
// any other failure is returned as the operating system's text, with the
// bytes before it written.
Status spliced_write_all_at(int fd, std::string_view bytes, std::uint64_t offset);

}  // namespace vorlane
