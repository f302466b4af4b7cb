// The command dispatcher: turns one command call from a page into a call of
// the command's body and exactly one reply.
//
// A call names one of the program's commands (the table's test counts
// them) and carries one JSON arguments object. Synchronous commands run at
// once on the calling (main) thread; asynchronous ones are handed to the
// runtime, where they decode their arguments and run. Either way the reply
// callback is called exactly once, with the body's JSON value or its error
// string.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/reply.h"
#include "core/app_state.h"
#include "core/args.h"
#include "core/runtime.h"
#include "core/shell_host.h"

namespace vorlane {

// Everything a command body may use besides its decoded arguments.
struct CommandContext {
  AppState& state;
  ShellHost& shell;
  Runtime& runtime;
  const AppPaths& paths;
  // Label of the window whose page made the call, as the shell saw it.
  std::string window_label;
};

enum class CommandMode { kSync, kAsync };

using CommandBody = Reply (*)(CommandContext&, const Args&);

struct CommandSpec {
  std::string_view name;
  CommandMode mode;
  CommandBody body;
};

// The commands in table order.
const std::vector<CommandSpec>& command_table();

// The entry for `name` (exact, case-sensitive), or nullptr.
const CommandSpec* find_command(std::string_view name);

struct CommandCall {
  std::string name;
  // The JSON arguments; std::nullopt for a call that carried raw bytes.
  std::optional<Json> arguments;
  std::string window_label;
  // Called exactly once, possibly from a worker thread.
  std::function<void(Reply)> reply;
};

class Dispatcher {
 public:
  Dispatcher(AppState& state, ShellHost& shell, Runtime& runtime, AppPaths paths);

  // Handles a call of one of the program's commands and returns true; for
  // any other name returns false without touching the call (the shell then
  // answers "Command NAME not found"). A command the calling window may not
  // use is answered with an error and still counts as handled.
  bool invoke(CommandCall call);

  AppState& state() { return state_; }
  ShellHost& shell() { return shell_; }
  Runtime& runtime() { return runtime_; }
  const AppPaths& paths() const { return paths_; }

 private:
  AppState& state_;
  ShellHost& shell_;
  Runtime& runtime_;
  AppPaths paths_;
};

// The shell's answer to a name that is no command of the program.
std::string command_not_found(std::string_view name);

// Runs one body with its arguments, turning argument errors and any stray
// exception into the reply's error.
Reply run_command(const CommandSpec& entry, CommandContext& context, const Json* arguments);

}  // namespace vorlane
