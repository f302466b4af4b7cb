#include "ai/ai_request.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string_view>
#include <vector>

namespace vorlane::ai {
namespace {

struct Field {
  std::string_view name;
  bool required;
  std::function<void(const Json&)> decode;
};

// Decodes a record of `fields` (in declaration order) from an object or an
// array, with the reasons and the order of checks described in the header.
void decode_record(const Json& value, std::string_view record, std::vector<Field>& fields) {
  if (value.is_object()) {
    std::vector<const std::string*> keys;
    keys.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
    std::vector<bool> given(fields.size(), false);
    for (const std::string* key : keys) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name != *key) continue;
        fields[i].decode(value.at(*key));
        given[i] = true;
        break;
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].required && !given[i])
        throw DecodeError("missing field `" + std::string(fields[i].name) + "`");
    return;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= value.size())
        throw DecodeError("invalid length " + std::to_string(value.size()) + ", expected struct " +
                          std::string(record) + " with " + std::to_string(fields.size()) +
                          " elements");
      fields[i].decode(value[i]);
    }
    if (value.size() > fields.size())
      throw DecodeError("invalid length " + std::to_string(value.size()) +
                        ", expected fewer elements in array");
    return;
  }
  throw DecodeError("invalid type: " + describe_json_value(value) + ", expected struct " +
                    std::string(record));
}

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
  std::vector<Field> fields = {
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
  std::vector<Field> fields = {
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
