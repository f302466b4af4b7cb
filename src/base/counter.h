// Numbers handed out by process-wide counters (temporary files, viewer and
// export windows): each taker gets a value no other taker of this process
// gets.
#pragma once

#include <atomic>
#include <cstdint>

namespace vorlane {

// Takes the counter's current value and adds 1 in one atomic step.
inline std::uint64_t take_next(std::atomic<std::uint64_t>& counter) { return counter.fetch_add(1); }

}  // namespace vorlane
