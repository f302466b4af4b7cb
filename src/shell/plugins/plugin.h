// The shell's plugin modules and their commands ("plugin:NAMESPACE|NAME").
//
// A module is registered under its name at start-up, in a fixed order. It
// may answer the commands of one namespace, add scripts and signal handlers
// to every window it is attached to, or both. Commands are looked up by
// exact name; each call is first held to the calling window's capability
// list (config/capabilities.h), with the label taken from the web view the
// message came on.
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "core/args.h"
#include "shell/reply_sink.h"

namespace vorlane::shell {

class Shell;
class AppWindow;

// One plugin command call. `window` is valid only while the command runs
// synchronously; a command that answers later keeps `label` and looks the
// window up again.
struct PluginCall {
  PluginCall(Shell& shell, AppWindow& window, std::string command, Json arguments,
             ReplySinkPtr reply);
  PluginCall(const PluginCall&) = delete;
  PluginCall& operator=(const PluginCall&) = delete;

  Shell& shell;
  AppWindow& window;
  std::string label;
  std::string command;
  Json arguments;
  // Decodes `arguments`; failures throw the argument error text, which the
  // caller of the command answers.
  Args args;
  ReplySinkPtr reply;
};

using PluginCommandFn = void (*)(PluginCall& call);

struct PluginCommand {
  std::string_view name;
  PluginCommandFn run;
};

struct Plugin {
  // The module's name, e.g. "clipboard-manager" or "single-instance".
  std::string_view name;
  // The command namespace it answers ("" for none).
  std::string_view command_namespace;
  std::vector<PluginCommand> commands;
  // What a granted command of the namespace that the module does not offer
  // answers (a module whose work is not built yet answers it for all);
  // empty: "Command NAME not found".
  std::string_view unavailable_text;
  // Called for every new window before its page loads: page scripts go
  // into `content`, signal handlers onto the window's web view.
  void (*attach)(Shell& shell, AppWindow& window, WebKitUserContentManager* content) = nullptr;
};

// The modules, each in its own file, in the order run() registers them.
Plugin clipboard_plugin();
Plugin updater_plugin();
Plugin process_plugin();
Plugin autostart_plugin();
Plugin single_instance_plugin();
Plugin opener_plugin();
Plugin dialog_plugin();
Plugin os_plugin();
// The arguments the program was started with, argv[0] first, for the
// process module's restart. Called once at start-up.
void remember_launch_arguments(std::vector<std::string> arguments);
// The shell's own command sets, added when the application is built.
Plugin window_commands();
Plugin app_commands();
Plugin event_commands();

}  // namespace vorlane::shell
