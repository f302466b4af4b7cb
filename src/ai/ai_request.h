// The record arguments of the two AI commands that talk to a provider, and
// their decoding from the page's JSON with the exact argument errors.
//
// A record is accepted as an object keyed by field name or as an array of
// its fields in declaration order. Objects are visited in ascending byte
// order of their keys (unknown keys skipped), then the first missing
// required field is reported; arrays are decoded element by element, so an
// element of the wrong type is reported before a wrong length.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/args.h"

namespace vorlane::ai {

struct AiGenerateRequest {
  std::string provider;
  std::string protocol;
  std::string base_url;
  std::string model;
  std::string instruction;
  std::string content;
  std::optional<float> temperature;
  std::optional<std::uint32_t> max_tokens;
  bool requires_key = false;
};

struct AiModelsRequest {
  std::string provider;
  std::string protocol;
  std::string base_url;
  std::optional<std::string> api_key;
  bool requires_key = false;
};

// Value decoders; each throws DecodeError with the reason text.
AiGenerateRequest decode_ai_generate_request(const Json& value);
AiModelsRequest decode_ai_models_request(const Json& value);

// The argument `request` of generate_ai_text / list_ai_models; throws the
// complete ArgError ("invalid args `request` for command `...`: ...").
AiGenerateRequest take_ai_generate_request_arg(const Args& args);
AiModelsRequest take_ai_models_request_arg(const Args& args);

}  // namespace vorlane::ai
