#include "ai/ai_protocol.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "ai/ai_text.h"
#include "ai/ai_validation.h"

namespace vorlane::ai {
namespace {

// nlohmann::json keeps object members in a std::map, so they come out in
// ascending byte order of their keys whatever the order of insertion.
using SortedJson = nlohmann::json;

SortedJson temperature_value(float temperature) {
  const double widened = static_cast<double>(temperature);
  if (!std::isfinite(widened)) return nullptr;
  return widened;
}

}  // namespace

std::optional<AiProtocol> parse_ai_protocol(std::string_view name) {
  if (name == "openai") return AiProtocol::kOpenAi;
  if (name == "anthropic") return AiProtocol::kAnthropic;
  if (name == "gemini") return AiProtocol::kGemini;
  return std::nullopt;
}

std::string ai_user_text(std::string_view instruction, std::string_view content) {
  std::string text = "Instruction:\n";
  text += trim_unicode_whitespace(instruction);
  text += "\n\nMarkdown content:\n";
  text += content;
  return text;
}

std::string ai_generation_body(AiProtocol protocol, const std::string& model,
                               const std::string& user_text, float temperature,
                               std::uint32_t max_tokens) {
  SortedJson body = SortedJson::object();
  const std::string system_prompt(kAiSystemPrompt);
  switch (protocol) {
    case AiProtocol::kOpenAi:
      body["max_tokens"] = max_tokens;
      body["messages"] = SortedJson::array({{{"content", system_prompt}, {"role", "system"}},
                                            {{"content", user_text}, {"role", "user"}}});
      body["model"] = model;
      body["stream"] = true;
      body["temperature"] = temperature_value(temperature);
      break;
    case AiProtocol::kAnthropic:
      body["max_tokens"] = max_tokens;
      body["messages"] = SortedJson::array({{{"content", user_text}, {"role", "user"}}});
      body["model"] = model;
      body["stream"] = true;
      body["system"] = system_prompt;
      body["temperature"] = temperature_value(temperature);
      break;
    case AiProtocol::kGemini:
      body["contents"] = SortedJson::array(
          {{{"parts", SortedJson::array({{{"text", user_text}}})}, {"role", "user"}}});
      body["generationConfig"] = {{"maxOutputTokens", max_tokens},
                                  {"temperature", temperature_value(temperature)}};
      body["system_instruction"] = {{"parts", SortedJson::array({{{"text", system_prompt}}})}};
      break;
  }
  return body.dump(-1, ' ', false, SortedJson::error_handler_t::replace);
}

Result<HttpRequest> build_ai_generation_request(AiProtocol protocol, const Url& base,
                                                const AiGenerateRequest& request,
                                                const std::string& key,
                                                const std::string& user_text) {
  std::string reference;
  std::vector<HttpHeader> headers;
  switch (protocol) {
    case AiProtocol::kOpenAi:
      reference = "chat/completions";
      headers.push_back({"content-type", "application/json"});
      if (request.requires_key) headers.push_back({"authorization", "Bearer " + key});
      break;
    case AiProtocol::kAnthropic:
      reference = "messages";
      headers.push_back({"x-api-key", key});
      headers.push_back({"anthropic-version", std::string(kAnthropicVersion)});
      headers.push_back({"content-type", "application/json"});
      break;
    case AiProtocol::kGemini:
      if (!is_valid_model_id(request.model)) return make_error("ai_model_invalid");
      reference = "models/" + request.model + ":streamGenerateContent?alt=sse";
      headers.push_back({"x-goog-api-key", key});
      headers.push_back({"content-type", "application/json"});
      break;
  }
  auto url = join_ai_endpoint(base, reference);
  if (!url) return std::move(url).take_error();
  return HttpRequest{"POST", url->serialize(), std::move(headers),
                     ai_generation_body(protocol, request.model, user_text,
                                        request.temperature.value_or(kDefaultTemperature),
                                        request.max_tokens.value_or(kDefaultMaxTokens))};
}

std::vector<HttpHeader> ai_listing_headers(AiProtocol protocol, const std::string& key) {
  switch (protocol) {
    case AiProtocol::kOpenAi:
      if (key.empty()) return {};
      return {{"authorization", "Bearer " + key}};
    case AiProtocol::kAnthropic:
      return {{"x-api-key", key}, {"anthropic-version", std::string(kAnthropicVersion)}};
    case AiProtocol::kGemini:
      return {{"x-goog-api-key", key}};
  }
  return {};
}

}  // namespace vorlane::ai
