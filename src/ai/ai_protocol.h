// The three wire protocols the assistant speaks ("openai" chat completions,
// "anthropic" messages, "gemini" generate-content): the generation
// request's URL, headers and body around the fixed system prompt, and the
// headers of a model listing.
//
// Bodies are compact JSON whose objects list their members in ascending
// byte order of their keys.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_http.h"
#include "ai/ai_request.h"
#include "ai/url.h"
#include "base/result.h"

namespace vorlane::ai {

enum class AiProtocol { kOpenAi, kAnthropic, kGemini };

// Exactly "openai", "anthropic" or "gemini" (case-sensitive, untrimmed).
std::optional<AiProtocol> parse_ai_protocol(std::string_view name);

inline constexpr std::string_view kAiSystemPrompt =
    "You are an assistant inside a Markdown editor. Follow the user's transformation "
    "instruction. Preserve valid Markdown structure and return only the resulting Markdown, "
    "without commentary or surrounding code fences.";

inline constexpr float kDefaultTemperature = 0.4f;
inline constexpr std::uint32_t kDefaultMaxTokens = 32768;
inline constexpr std::string_view kAnthropicVersion = "2023-06-01";

// "Instruction:\n" + instruction trimmed of Unicode white space +
// "\n\nMarkdown content:\n" + content as given.
std::string ai_user_text(std::string_view instruction, std::string_view content);

// The compact request body of a generation; `temperature` is widened to a
// 64-bit float and written in its shortest round-trip form (null when not
// finite).
std::string ai_generation_body(AiProtocol protocol, const std::string& model,
                               const std::string& user_text, float temperature,
                               std::uint32_t max_tokens);

// The POST request of a generation: the base joined with the protocol's
// path, the protocol's headers in order, and the body. "gemini" refuses a
// model outside [A-Za-z0-9._-] with "ai_model_invalid"; a join that fails
// gives "ai_endpoint_invalid".
Result<HttpRequest> build_ai_generation_request(AiProtocol protocol, const Url& base,
                                                const AiGenerateRequest& request,
                                                const std::string& key,
                                                const std::string& user_text);

// The headers of one model-listing page.
std::vector<HttpHeader> ai_listing_headers(AiProtocol protocol, const std::string& key);

}  // namespace vorlane::ai
