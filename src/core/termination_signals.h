// How the program ends on SIGTERM and SIGINT (a session that ends, a
// service manager, Ctrl+C in a terminal): as closing its last window does,
// by leaving the event loop, so that the process exits normally and its
// exit handlers remove its private folders and unfinished export files.
// Without this the signals' default action ends the process on the spot and
// leaves them behind. The page's close flow does not run: unsaved work stays
// in the session backup, as after a crash.
#pragma once

#include <functional>

namespace vorlane {

// From now on SIGTERM and SIGINT call `quit` on the default main context's
// thread (the GTK main thread) instead of ending the process; a second
// signal calls it again.
void quit_on_termination_signals(std::function<void()> quit);

}  // namespace vorlane
