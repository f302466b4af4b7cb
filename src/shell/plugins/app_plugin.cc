// plugin:app — facts about the program itself.
#include "config/app_config.h"
#include "shell/plugins/plugin.h"

namespace vorlane::shell {
namespace {

void version(PluginCall& call) { call.reply->answer(Json(std::string(config::kVersion))); }

}  // namespace

Plugin app_commands() { return Plugin{"app", "app", {{"version", &version}}, "", nullptr}; }

}  // namespace vorlane::shell
