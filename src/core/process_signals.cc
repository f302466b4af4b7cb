#include "core/process_signals.h"

#include <signal.h>

namespace vorlane {

void ignore_file_size_signal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace vorlane
