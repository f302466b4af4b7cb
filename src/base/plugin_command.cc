#include "base/plugin_command.h"

namespace vorlane {

std::optional<PluginCommandName> split_plugin_command(std::string_view name) {
  constexpr std::string_view kPrefix = "plugin:";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  const auto bar = name.find('|');
  if (bar == std::string_view::npos) return std::nullopt;
  PluginCommandName parts{name.substr(0, bar), name.substr(bar + 1)};
  if (parts.ns.empty() || parts.command.empty()) return std::nullopt;
  return parts;
}

}  // namespace vorlane
