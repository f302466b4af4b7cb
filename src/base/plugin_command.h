// The names of platform commands, "plugin:NAMESPACE|COMMAND": the shell
// looks the command up by them and the capability lists grant by them.
#pragma once

#include <optional>
#include <string_view>

namespace vorlane {

struct PluginCommandName {
  std::string_view ns;
  std::string_view command;
};

// Splits "plugin:NS|COMMAND" into NS and COMMAND (views into `name`);
// std::nullopt for any other shape, an empty NS or COMMAND included. Only
// the first "|" separates: "plugin:a|b|c" is command "b|c" of "a".
std::optional<PluginCommandName> split_plugin_command(std::string_view name);

}  // namespace vorlane
