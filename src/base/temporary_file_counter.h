// The one process-wide counter that numbers temporary files (the atomic
// writes' and the save backups'), so two writers of this process never pick
// the same name; creating with O_EXCL guards against other processes.
#pragma once

#include <atomic>
#include <cstdint>

#include "base/counter.h"

namespace vorlane {

// Starts at 1 and is never reset; each attempt takes a number with
// take_next.
std::atomic<std::uint64_t>& temporary_file_counter();

}  // namespace vorlane
