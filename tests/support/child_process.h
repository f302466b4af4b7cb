// Test support: runs part of a test in a forked child process and hands
// the text it produced back to the test through a pipe. For what must
// happen in another process (a second program exporting at once, exit
// handlers running) or under a process limit that must not reach the test
// runner.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace vorlane::testing {

struct ChildOutcome {
  /** The child ended through exit or _exit, not by a signal. */
  bool exited = false;
  /** What `body` returned in the child ("" when it never got that far). */
  std::string text;
};

enum class ChildExit {
  kImmediate,  // _exit: the child runs none of the process's exit handlers
  kNormal,     // exit: the handlers run, as when the program ends
};

/** Runs `body` in a forked child, which then ends as `how` says; waits for it. */
inline ChildOutcome run_in_child(const std::function<std::string()>& body,
                                 ChildExit how = ChildExit::kImmediate) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    const std::string text = body();
    (void)::write(pipe_fds[1], text.data(), text.size());
    ::close(pipe_fds[1]);
    if (how == ChildExit::kNormal) std::exit(0);
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  ChildOutcome outcome;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) outcome.text.append(buffer, got);
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  return outcome;
}

}  // namespace vorlane::testing
