#include "shell/plugins/plugin.h"

#include "shell/app_window.h"

namespace vorlane::shell {

PluginCall::PluginCall(Shell& shell_ref, AppWindow& window_ref, std::string command_name,
                       Json call_arguments, ReplySinkPtr reply_sink)
    : shell(shell_ref),
      window(window_ref),
      label(window_ref.label()),
      command(std::move(command_name)),
      arguments(std::move(call_arguments)),
      args(command, &arguments, label),
      reply(std::move(reply_sink)) {}

bool split_plugin_command(std::string_view command, std::string_view& ns, std::string_view& name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (command.substr(0, kPrefix.size()) != kPrefix) return false;
  command.remove_prefix(kPrefix.size());
  auto bar = command.find('|');
  if (bar == std::string_view::npos) return false;
  ns = command.substr(0, bar);
  name = command.substr(bar + 1);
  return !ns.empty() && !name.empty();
}

}  // namespace vorlane::shell
