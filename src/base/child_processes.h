// The processes this program started and the processor time they have
// used, read from /proc.
//
// The PDF export watches the web process that lays out and prints its page
// through these: WebKit reports nothing while it does so, yet the process
// keeps using the processor until the print is written.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace vorlane {

// One process as it was found: its id and its start time in clock ticks
// since boot, which together name it even after the id is handed to a
// new process.
struct ProcessStamp {
  pid_t pid = 0;
  std::uint64_t start_ticks = 0;

  bool operator==(const ProcessStamp&) const = default;
};

// Now, in the clock ticks since boot that process start times are counted
// in.
std::uint64_t ticks_since_boot();

// The children of `parent` whose command name (as the kernel keeps it: at
// most 15 bytes) is `name` and that started at or after `started_since`
// (clock ticks since boot), in no particular order. Processes that have
// ended (also those not yet reaped) are left out; an unreadable /proc
// gives none.
std::vector<ProcessStamp> child_processes_named(pid_t parent, std::string_view name,
                                                std::uint64_t started_since);

// The processor time (user and system, in clock ticks) `process` has used
// so far, or std::nullopt when it has ended or its id now names another
// process.
std::optional<std::uint64_t> processor_ticks(const ProcessStamp& process);

}  // namespace vorlane
