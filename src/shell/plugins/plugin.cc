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

}  // namespace vorlane::shell
