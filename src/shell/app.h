// The program's entry point behind main(): assembles the shell in start-up
// order and runs the event loop.
#pragma once

namespace vorlane::shell {

// Start-up, in this order: the page renderer's choice for this machine
// (renderer_choice.h); the session bus connection begun on GDBus's thread;
// the launch's arguments and start-up file (made
// absolute against this launch's working directory); the plugin modules
// (clipboard, updater, process restart, start at login, single instance,
// opener, dialogs, OS facts); the application state; the command
// dispatcher; the fixed configuration, built on a thread with an 8 MiB
// stack and joined; the GtkApplication "com.vorlane.desktop"; the
// settlement of saves a crash interrupted (first instance only); then the
// event loop, which opens the main window. SIGXFSZ is ignored from the
// start. A second launch hands its arguments and working directory to the
// running instance and returns 0 without a window. Returns the process
// exit status.
int run(int argc, char** argv);

}  // namespace vorlane::shell
