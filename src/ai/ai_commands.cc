// Bodies of the AI commands: key store access, model listing, generation
// and its cancellation. The credential store is only ever touched from the runtime's
// blocking pool, and no command hands a stored key back to the page.
#include "ai/ai_blocking.h"
#include "ai/ai_generation.h"
#include "ai/ai_key_store.h"
#include "ai/ai_models.h"
#include "ai/ai_registry.h"
#include "ai/ai_request.h"
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply set_ai_api_key(CommandContext& context, const Args& args) {
  std::string provider = args.string("provider");
  std::string key = args.string("apiKey");
  auto result = ai::run_keyring_job<Status>(
      context.runtime,
      [provider = std::move(provider), key = std::move(key)](const ai::KeyringCall& call) {
        return ai::store_ai_key(provider, key, &call);
      },
      ai::ai_limits().keyring_wait);
  if (!result) return make_error("ai_key_store_error");
  if (!result->ok()) return make_error(result->error());
  return Json(nullptr);
}

Reply has_ai_api_key(CommandContext& context, const Args& args) {
  std::string provider = args.string("provider");
  auto result = ai::run_keyring_job<Result<bool>>(
      context.runtime,
      [provider = std::move(provider)](const ai::KeyringCall& call) {
        return ai::check_ai_key_present(provider, &call);
      },
      ai::ai_limits().keyring_wait);
  if (!result) return make_error("ai_key_store_error");
  if (!result->ok()) return make_error(result->error());
  return Json(result->value());
}

Reply list_ai_models(CommandContext& context, const Args& args) {
  const ai::AiModelsRequest request = ai::take_ai_models_request_arg(args);
  return ai::list_ai_models(request, context.runtime, ai::ai_limits());
}

Reply generate_ai_text(CommandContext& context, const Args& args) {
  ai::AiGenerateRequest request = ai::take_ai_generate_request_arg(args);
  const std::string request_id = args.string("requestId");
  const Channel channel = args.channel("onDelta");

  const auto handle = ai::register_ai_generation(request_id);
  ShellHost& shell = context.shell;
  const ai::AiGenerationContext generation{
      context.runtime, *handle,
      [&shell, &channel](const Json& delta) { shell.send_channel(channel, delta); },
      ai::ai_limits()};
  auto result = ai::run_ai_generation(std::move(request), generation);
  ai::unregister_ai_generation(request_id, handle);
  if (!result) return make_error(result.error());
  return Json(std::move(*result));
}

Reply cancel_ai_request(CommandContext&, const Args& args) {
  ai::cancel_ai_generation(args.string("requestId"));
  return Json(nullptr);
}

}  // namespace vorlane::commands
