#include "ai/ai_request.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace vorlane::ai {
namespace {

// Any JSON number, rounded to the nearest 32-bit float; magnitudes that
// round beyond the float range become infinities with their sign.
std::optional<float> decode_optional_f32(const Json& value) {
  if (value.is_null()) return std::nullopt;
  if (!value.is_number())
    throw DecodeError("invalid type: " + describe_json_value(value) + ", expected f32");
  const double number = value.get<double>();
  // Halfway between the largest float and 2^128: from here on rounding to
  // nearest gives an infinity.
  const double overflow = std::ldexp(2.0 - std::ldexp(1.0, -24), 127);
  if (std::fabs(number) >= overflow)
    return number < 0 ? -std::numeric_limits<float>::infinity()
                      : std::numeric_limits<float>::infinity();
  return static_cast<float>(number);
}

std::optional<std::uint32_t> decode_optional_u32(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return decode_u32(value);
}

}  // namespace

AiGenerateRequest decode_ai_generate_request(const Json& value) {
  AiGenerateRequest r;
  std::vector<RecordField> fields = {
      {"provider", true, [&](const Json& v) { r.provider = decode_string(v); }},
      {"protocol", true, [&](const Json& v) { r.protocol = decode_string(v); }},
      {"baseUrl", true, [&](const Json& v) { r.base_url = decode_string(v); }},
      {"model", true, [&](const Json& v) { r.model = decode_string(v); }},
      {"instruction", true, [&](const Json& v) { r.instruction = decode_string(v); }},
      {"content", true, [&](const Json& v) { r.content = decode_string(v); }},
      {"temperature", false, [&](const Json& v) { r.temperature = decode_optional_f32(v); }},
      {"maxTokens", false, [&](const Json& v) { r.max_tokens = decode_optional_u32(v); }},
      {"requiresKey", true, [&](const Json& v) { r.requires_key = decode_bool(v); }},
  };
  decode_record(value, "AiGenerateRequest", fields);
  return r;
}

AiModelsRequest decode_ai_models_request(const Json& value) {
  AiModelsRequest r;
  std::vector<RecordField> fields = {
      {"provider", true, [&](const Json& v) { r.provider = decode_string(v); }},
      {"protocol", true, [&](const Json& v) { r.protocol = decode_string(v); }},
      {"baseUrl", true, [&](const Json& v) { r.base_url = decode_string(v); }},
      {"apiKey", false, [&](const Json& v) { r.api_key = decode_optional_string(v); }},
      {"requiresKey", true, [&](const Json& v) { r.requires_key = decode_bool(v); }},
  };
  decode_record(value, "AiModelsRequest", fields);
  return r;
}

AiGenerateRequest take_ai_generate_request_arg(const Args& args) {
  return args.decode("request", decode_ai_generate_request);
}

AiModelsRequest take_ai_models_request_arg(const Args& args) {
  return args.decode("request", decode_ai_models_request);
}

}  // namespace vorlane::ai
