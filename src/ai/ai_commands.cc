// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply set_ai_api_key(CommandContext&, const Args& args) {
  (void)args.string("provider");
  (void)args.string("apiKey");
  return make_error("set_ai_api_key is not available yet");
}

Reply has_ai_api_key(CommandContext&, const Args& args) {
  (void)args.string("provider");
  return make_error("has_ai_api_key is not available yet");
}

Reply list_ai_models(CommandContext&, const Args& args) {
  (void)args.decode("request", [](const Json& v) { return RecordReader(v, "AiModelsRequest", {"provider", "protocol", "baseUrl", "apiKey", "requiresKey"}); });
  return make_error("list_ai_models is not available yet");
}

Reply generate_ai_text(CommandContext&, const Args& args) {
  (void)args.decode("request", [](const Json& v) { return RecordReader(v, "AiGenerateRequest", {"provider", "protocol", "baseUrl", "model", "instruction", "content", "temperature", "maxTokens", "requiresKey"}); });
  (void)args.string("requestId");
  (void)args.channel("onDelta");
  return make_error("generate_ai_text is not available yet");
}

}  // namespace vorlane::commands
