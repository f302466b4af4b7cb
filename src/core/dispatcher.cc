#include "core/dispatcher.h"

#include <exception>

#include "config/capabilities.h"

namespace vorlane {

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : command_table())
    if (spec.name == name) return &spec;
  return nullptr;
}

std::string command_not_found(std::string_view name) {
  return "Command " + std::string(name) + " not found";
}

Reply run_command(const CommandSpec& spec, CommandContext& context, const Json* arguments) {
  try {
    Args args(std::string(spec.name), arguments, context.window_label);
    return spec.body(context, args);
  } catch (const ArgError& e) {
    return make_error(e.what());
  } catch (const std::exception& e) {
    // A body must not throw; if one does, the page still gets one answer.
    return make_error(std::string(spec.name) + " failed: " + e.what());
  }
}

Dispatcher::Dispatcher(AppState& state, ShellHost& shell, Runtime& runtime, AppPaths paths)
    : state_(state), shell_(shell), runtime_(runtime), paths_(std::move(paths)) {}

bool Dispatcher::invoke(CommandCall call) {
  const CommandSpec* spec = find_command(call.name);
  if (spec == nullptr) return false;

  if (!config::program_command_allowed(call.window_label, spec->name)) {
    call.reply(make_error(config::command_refused(spec->name, call.window_label)));
    return true;
  }

  if (spec->mode == CommandMode::kSync) {
    CommandContext context{state_, shell_, runtime_, paths_, call.window_label};
    call.reply(run_command(*spec, context, call.arguments ? &*call.arguments : nullptr));
    return true;
  }

  runtime_.spawn([this, spec, call = std::move(call)]() mutable {
    CommandContext context{state_, shell_, runtime_, paths_, call.window_label};
    call.reply(run_command(*spec, context, call.arguments ? &*call.arguments : nullptr));
  });
  return true;
}

}  // namespace vorlane
