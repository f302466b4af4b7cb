// A cheap answer to "is this file still what the page last read?" without
// reading it: the stamp of a file is its identity, size and modification and
// change times. The page takes a stamp before reading a document and keeps
// it beside the text it read; an external-change check that finds the same
// stamp knows the file still holds that text and skips reading megabytes.
//
// File times are coarse (a clock tick, two seconds on FAT), so a file
// changed within the same tick as the stamp was taken could keep its times.
// A stamp is therefore only given for a file whose times lie at least
// kStampSettleTime in the past; for a file changed more recently the answer
// is "no stamp", and the page reads the file as it would without one.
#pragma once

#include <sys/stat.h>
#include <time.h>

#include <optional>
#include <string>

#include "base/result.h"

namespace vorlane {

// How old a file's modification and change times must be for its stamp to
// vouch for its content: more than the coarsest file-time granularity of the
// file systems a document may live on (FAT's two seconds), with a margin.
inline constexpr long kStampSettleSeconds = 3;

// The stamp of the file described by `info` at the moment `now`, or
// std::nullopt when its modification or change time is less than
// kStampSettleSeconds before `now` (or after it: a clock set back, a network
// server ahead of this machine). The stamp names the file's device, inode,
// size and both times to the nanosecond; equal stamps mean the same file
// untouched since.
std::optional<std::string> file_stamp_from_stat(const struct stat& info, const timespec& now);

// The stamp of the file at `path` now (links followed). Errors:
// "file_not_found" when nothing is there, "not_a_regular_file" for a folder,
// device, FIFO or socket, the system's text for any other failed lookup.
Result<std::optional<std::string>> file_stamp(const std::string& path);

}  // namespace vorlane
