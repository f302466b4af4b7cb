#include "core/dispatcher.h"

#include <exception>

#include "base/error_text.h"
#include "config/capabilities.h"

namespace vorlane {

const CommandSpec* find_command(std::string_view name) {
  for (const auto& entry : command_table())
    if (entry.name == name) return &entry;
  return nullptr;
}

std::string command_not_found(std::string_view name) {
  // The name is the page's: quoted cut, like any argument.
  return "Command " + clip_for_error(name) + " not found";
}

Reply run_command(const CommandSpec& entry, CommandContext& context, const Json* arguments) {
  try {
    Args args(std::string(entry.name), arguments, context.window_label);
    return entry.body(context, args);
  } catch (const ArgError& e) {
    return make_error(e.what());
  } catch (const std::exception& e) {
    // A body must not throw; if one does, the page still gets one answer.
    return make_error(std::string(entry.name) + " failed: " + clip_for_error(e.what(), 400));
  } catch (...) {
    return make_error(std::string(entry.name) + " failed");
  }
}

Dispatcher::Dispatcher(AppState& state, ShellHost& shell, Runtime& runtime, AppPaths paths)
    : state_(state), shell_(shell), runtime_(runtime), paths_(std::move(paths)) {}

bool Dispatcher::invoke(CommandCall call) {
  const CommandSpec* entry = find_command(call.name);
  if (entry == nullptr) return false;

  if (!config::program_command_allowed(call.window_label, entry->name)) {
    call.reply(make_error(config::command_refused(entry->name, call.window_label)));
    return true;
  }

  if (entry->mode == CommandMode::kSync) {
    CommandContext context{state_, shell_, runtime_, paths_, call.window_label};
    call.reply(run_command(*entry, context, call.arguments ? &*call.arguments : nullptr));
    return true;
  }

  runtime_.spawn([this, entry, call = std::move(call)]() mutable {
    CommandContext context{state_, shell_, runtime_, paths_, call.window_label};
    call.reply(run_command(*entry, context, call.arguments ? &*call.arguments : nullptr));
  });
  return true;
}

}  // namespace vorlane
