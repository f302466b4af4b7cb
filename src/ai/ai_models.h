// Model listing: asks an endpoint which models it offers, following every
// page it announces within a time budget, and answers the ids sorted
// byte-wise without duplicates.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ai/ai_limits.h"
#include "ai/ai_protocol.h"
#include "ai/ai_request.h"
#include "base/json.h"
#include "base/result.h"
#include "core/runtime.h"

namespace vorlane::ai {

// The id one list element gives: for "gemini" its "name" less every
// leading "models/", when "supportedGenerationMethods" holds
// "generateContent"; for the others its non-empty "id" string.
std::optional<std::string> filter_model_ids(const Json& element, AiProtocol protocol);

// The ids of one page in list order ("models" for "gemini", "data"
// otherwise), or "ai_response_invalid" when that member is missing or not an
// array.
Result<std::vector<std::string>> model_ids_from_reply(const Json& page, AiProtocol protocol);

// The whole listing. Errors in the order of the steps: "ai_endpoint_invalid";
// the key read's errors (only without a usable typed key and with
// `requiresKey`), "ai_key_store_error"; "ai_network_error" when no client
// can be built; then per page "ai_request_timeout" (budget used up),
// "ai_protocol_invalid", "ai_endpoint_invalid" (a key would travel over
// plain http to a non-loopback host), "ai_request_timeout" /
// "ai_network_error", "ai_models_unsupported" (404, 405), "ai_http_"
// errors with the key redacted, "ai_response_invalid" (not JSON, no list,
// a repeated cursor, an oversized page); finally "ai_models_empty".
Result<Json> list_ai_models(const AiModelsRequest& request, Runtime& runtime,
                            const AiLimits& limits);

}  // namespace vorlane::ai
