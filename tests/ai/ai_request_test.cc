// Decoding of the AI request records as the page sends them: object and
// array forms, the order in which faults are reported, and the exact texts.
#include "ai/ai_request.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ai/ai_registry.h"
#include "ai/ai_test_support.h"

namespace vorlane {
namespace {

using testing::CommandHarness;

struct DecodeCase {
  const char* label;
  const char* command;
  const char* arguments;
  // The reply's error; a record that decodes goes on to the next check, so
  // its records carry an empty content or base URL to stop right there.
  const char* error;
};

constexpr const char* kGenerate = "generate_ai_text";
constexpr const char* kModels = "list_ai_models";
#define GEN_ERR "invalid args `request` for command `generate_ai_text`: "
#define MOD_ERR "invalid args `request` for command `list_ai_models`: "
// The six strings of a valid request whose content is empty.
#define SIX \
  R"("provider":"p","protocol":"openai","baseUrl":"","model":"m","instruction":"i","content":"")"
#define TAIL R"(,"requestId":"r","onDelta":"__CHANNEL__:1")"

const DecodeCase kCases[] = {
    {"no request key", kGenerate, R"({"requestId":"r"})",
     "invalid args `request` for command `generate_ai_text`: command generate_ai_text missing "
     "required key request"},
    {"empty object", kGenerate, R"({"request":{}})", GEN_ERR "missing field `provider`"},
    {"no requiresKey", kGenerate, R"({"request":{)" SIX R"(}})",
     GEN_ERR "missing field `requiresKey`"},
    {"requiresKey null", kGenerate, R"({"request":{)" SIX R"(,"requiresKey":null}})",
     GEN_ERR "invalid type: null, expected a boolean"},
    {"temperature as a string", kGenerate,
     R"({"request":{)" SIX R"(,"temperature":"0.5","requiresKey":false}})",
     GEN_ERR "invalid type: string \"0.5\", expected f32"},
    {"maxTokens above u32", kGenerate,
     R"({"request":{)" SIX R"(,"maxTokens":4294967296,"requiresKey":false}})",
     GEN_ERR "invalid value: integer `4294967296`, expected u32"},
    {"maxTokens negative", kGenerate,
     R"({"request":{)" SIX R"(,"maxTokens":-1,"requiresKey":false}})",
     GEN_ERR "invalid value: integer `-1`, expected u32"},
    {"maxTokens with a fraction", kGenerate,
     R"({"request":{)" SIX R"(,"maxTokens":4096.0,"requiresKey":false}})",
     GEN_ERR "invalid type: floating point `4096.0`, expected u32"},
    {"maxTokens with an exponent", kGenerate,
     R"({"request":{)" SIX R"(,"maxTokens":1e3,"requiresKey":false}})",
     GEN_ERR "invalid type: floating point `1000.0`, expected u32"},
    {"content sorts before provider", kGenerate, R"({"request":{"provider":1,"content":2}})",
     GEN_ERR "invalid type: integer `2`, expected a string"},
    {"wrong type before missing field", kGenerate, R"({"request":{"model":5}})",
     GEN_ERR "invalid type: integer `5`, expected a string"},
    {"key in other letter case", kGenerate,
     R"({"request":{"Provider":"p","protocol":"openai","baseUrl":"","model":"m","instruction":"i","content":"","requiresKey":false}})",
     GEN_ERR "missing field `provider`"},
    {"request as a string", kGenerate, R"({"request":"{}"})",
     GEN_ERR "invalid type: string \"{}\", expected struct AiGenerateRequest"},
    {"request null", kGenerate, R"({"request":null})",
     GEN_ERR "invalid type: null, expected struct AiGenerateRequest"},
    {"array of 8", kGenerate, R"({"request":["p","openai","","m","i","",null,null]})",
     GEN_ERR "invalid length 8, expected struct AiGenerateRequest with 9 elements"},
    {"array of 10", kGenerate, R"({"request":["p","openai","","m","i","",null,null,false,1]})",
     GEN_ERR "invalid length 10, expected struct AiGenerateRequest with 9 elements"},
    {"empty array", kGenerate, R"({"request":[]})",
     GEN_ERR "invalid length 0, expected struct AiGenerateRequest with 9 elements"},
    {"short array with a wrong element", kGenerate, R"({"request":[5]})",
     GEN_ERR "invalid type: integer `5`, expected a string"},
    {"array with a wrong boolean", kGenerate,
     R"({"request":["p","openai","","m","i","",null,null,"no"]})",
     GEN_ERR "invalid type: string \"no\", expected a boolean"},
    {"requestId missing", kGenerate, R"({"request":{)" SIX R"(,"requiresKey":false}})",
     "invalid args `requestId` for command `generate_ai_text`: command generate_ai_text missing "
     "required key requestId"},
    {"onDelta missing", kGenerate,
     R"({"request":{)" SIX R"(,"requiresKey":false},"requestId":"r"})",
     "invalid args `onDelta` for command `generate_ai_text`: command generate_ai_text missing "
     "required key onDelta"},
    // Records that decode.
    {"object with unknown keys of any kind", kGenerate,
     R"({"request":{)" SIX R"(,"requiresKey":false,"extra":[1,{"x":null}],"Model":5})" TAIL "}",
     "ai_content_empty"},
    {"limits at their edges", kGenerate,
     R"({"request":{)" SIX R"(,"temperature":1,"maxTokens":4294967295,"requiresKey":true})" TAIL
     "}",
     "ai_content_empty"},
    {"temperature beyond the float range", kGenerate,
     R"({"request":{)" SIX R"(,"temperature":-1e300,"requiresKey":true})" TAIL "}",
     "ai_content_empty"},
    {"array with nulls", kGenerate,
     R"({"request":["p","openai","","m","i","",null,null,false])" TAIL "}", "ai_content_empty"},
    {"models: no request key", kModels, R"({})",
     "invalid args `request` for command `list_ai_models`: command list_ai_models missing "
     "required key request"},
    {"models: apiKey a number", kModels,
     R"({"request":{"provider":"p","protocol":"openai","baseUrl":"","apiKey":5,"requiresKey":false}})",
     MOD_ERR "invalid type: integer `5`, expected a string"},
    {"models: no requiresKey", kModels,
     R"({"request":{"provider":"p","protocol":"openai","baseUrl":""}})",
     MOD_ERR "missing field `requiresKey`"},
    {"models: array of 4", kModels, R"({"request":["p","openai","",null]})",
     MOD_ERR "invalid length 4, expected struct AiModelsRequest with 5 elements"},
    {"models: array of 6", kModels, R"({"request":["p","openai","",null,false,0]})",
     MOD_ERR "invalid length 6, expected struct AiModelsRequest with 5 elements"},
    {"models: a number", kModels, R"({"request":3})",
     MOD_ERR "invalid type: integer `3`, expected struct AiModelsRequest"},
    {"models: array with apiKey null", kModels, R"({"request":["p","openai","",null,false]})",
     "ai_endpoint_invalid"},
    {"models: object without apiKey", kModels,
     R"({"request":{"provider":"p","protocol":"openai","baseUrl":"","requiresKey":true}})",
     "ai_endpoint_invalid"},
};

TEST(AiRequestDecodingTest, EachRecordAnswersItsExactText) {
  CommandHarness harness;
  for (const auto& c : kCases) {
    auto reply = harness.call_text(c.command, c.arguments);
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), c.error) << c.label;
  }
  // Nothing failing to decode reached the registry.
  EXPECT_EQ(ai::registered_ai_generation_count(), 0u);
}

TEST(AiRequestDecodingTest, ValuesAreTakenAsSent) {
  auto request = ai::decode_ai_generate_request(Json::parse(
      R"({"provider":" P ","protocol":"OpenAI","baseUrl":"","model":"  m  ","instruction":"",)"
      R"("content":"x","temperature":1,"maxTokens":0,"requiresKey":true})"));
  EXPECT_EQ(request.provider, " P ");
  EXPECT_EQ(request.protocol, "OpenAI");
  EXPECT_EQ(request.model, "  m  ");
  EXPECT_EQ(request.temperature, 1.0f);
  EXPECT_EQ(request.max_tokens, 0u);
  EXPECT_TRUE(request.requires_key);

  const auto temperature = [](const char* value) {
    return ai::decode_ai_generate_request(
               Json::parse(std::string(R"(["p","openai","","m","i","c",)") + value +
                           ",null,false]"))
        .temperature;
  };
  EXPECT_EQ(temperature("null"), std::nullopt);
  EXPECT_EQ(temperature("0.7"), 0.7f);
  EXPECT_EQ(temperature("-2"), -2.0f);
  EXPECT_TRUE(std::isinf(*temperature("1e300")) && *temperature("1e300") > 0);
  EXPECT_TRUE(std::isinf(*temperature("-1e39")) && *temperature("-1e39") < 0);
  EXPECT_EQ(*temperature("3.4028235e38"), std::numeric_limits<float>::max());

  auto models = ai::decode_ai_models_request(Json::parse(R"(["p","gemini","u",null,true])"));
  EXPECT_EQ(models.api_key, std::nullopt);
  EXPECT_TRUE(models.requires_key);
}

}  // namespace
}  // namespace vorlane
