// Signal dispositions the whole program runs with, set once at start.
#pragma once

namespace vorlane {

// Ignores SIGXFSZ: a write past the file-size limit (RLIMIT_FSIZE) then
// fails with EFBIG, which a save answers and rolls back like any other
// failed write, instead of the signal killing the program mid-save.
void ignore_file_size_signal();

}  // namespace vorlane
