// Request validation and base-URL resolution: the URL parser's handling of
// what users paste, the refusals, and that a refused request never reaches
// the provider.
#include "ai/ai_validation.h"

#include <gtest/gtest.h>

#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"

namespace vorlane {
namespace {

using testing::CommandHarness;
using testing::FakeProvider;

struct ResolveCase {
  const char* input;
  const char* resolved;  // nullptr: "ai_endpoint_invalid"
};

const ResolveCase kResolveCases[] = {
    // Paths and endpoint endings.
    {"https://api.example.com", "https://api.example.com/"},
    {"https://api.example.com/v1", "https://api.example.com/v1/"},
    {"https://api.example.com/v1///", "https://api.example.com/v1/"},
    {"https://api.example.com/v1/chat/completions", "https://api.example.com/v1/"},
    {"https://api.example.com/v1/chat/completions/", "https://api.example.com/v1/"},
    {"https://api.example.com/v1/messages", "https://api.example.com/v1/"},
    {"https://api.example.com/v1/models", "https://api.example.com/v1/"},
    {"https://api.example.com/models", "https://api.example.com/"},
    {"https://api.example.com/v1/models/models", "https://api.example.com/v1/models/"},
    {"https://api.example.com/v1/chat/completions/models",
     "https://api.example.com/v1/chat/completions/"},
    {"https://api.example.com/v1/Chat/Completions", "https://api.example.com/v1/Chat/Completions/"},
    {"https://dashscope.example.com/compatible-mode/v1",
     "https://dashscope.example.com/compatible-mode/v1/"},
    // Normal form: case, blanks, ports, slashes, dot segments, encoding.
    {"  HTTPS://API.Example.COM/V1 \t", "https://api.example.com/V1/"},
    {"\xE3\x80\x80https://api.example.com\xC2\xA0", "https://api.example.com/"},
    {"http://127.0.0.1:11434/v1", "http://127.0.0.1:11434/v1/"},
    {"https://api.example.com:443/v1", "https://api.example.com/v1/"},
    {"http://api.example.com:0080", "http://api.example.com/"},
    {"http://api.example.com:", "http://api.example.com/"},
    {"https:api.example.com/v1", "https://api.example.com/v1/"},
    {"https://@api.example.com", "https://api.example.com/"},
    {"http:\\\\api.example.com\\v1", "http://api.example.com/v1/"},
    {"https://api.exa\nmple.com/v\t1", "https://api.example.com/v1/"},
    {"https://api.example.com/a b/%7e/../c", "https://api.example.com/a%20b/c/"},
    {"https://api.example.com/v1/%2e%2E/v2/./x", "https://api.example.com/v2/x/"},
    {"https://api.example.com/\xC3\xA9t\xC3\xA9", "https://api.example.com/%C3%A9t%C3%A9/"},
    {"https://api.example.com/{x}^", "https://api.example.com/%7Bx%7D%5E/"},
    // Hosts: IDNA, percent-decoding, IPv4 forms, IPv6.
    {"https://B\xC3\xBC"
     "cher.example/v1",
     "https://xn--bcher-kva.example/v1/"},
    {"https://\xEF\xBC\xA1PI.example", "https://api.example/"},
    {"http://ex%41mple.com", "http://example.com/"},
    {"http://a..b/", "http://a..b/"},
    {"http://-x-.example/", "http://-x-.example/"},
    {"http://0x7f.1:8080", "http://127.0.0.1:8080/"},
    {"http://2130706433/", "http://127.0.0.1/"},
    {"http://0177.0.0.1/", "http://127.0.0.1/"},
    {"http://127.0.0.1./", "http://127.0.0.1/"},
    {"http://[::1]:11434/v1", "http://[::1]:11434/v1/"},
    {"http://[0:0:0:0:0:ffff:7f00:1]/", "http://[::ffff:7f00:1]/"},
    {"http://[::ffff:127.0.0.1]/", "http://[::ffff:7f00:1]/"},
    {"http://[2001:db8:0:0:1:0:0:1]/", "http://[2001:db8::1:0:0:1]/"},
    {"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
    // Refusals.
    {"", nullptr},
    {" \t\xE3\x80\x80", nullptr},
    {"api.example.com/v1", nullptr},
    {"/v1", nullptr},
    {"localhost:11434/v1", nullptr},
    {"ftp://example.com/", nullptr},
    {"file:///tmp/x", nullptr},
    {"ws://example.com/", nullptr},
    {"https://user@example.com/", nullptr},
    {"https://user:secret@example.com/", nullptr},
    {"https://:secret@example.com/", nullptr},
    {"https://example.com/v1?", nullptr},
    {"https://example.com/v1?x=1", nullptr},
    {"https://example.com/v1#", nullptr},
    {"https://example.com#top", nullptr},
    {"https://", nullptr},
    {"http://exa mple.com/", nullptr},
    {"http://exa%20mple.com/", nullptr},
    {"http://exa%mple.com/", nullptr},
    {"http://example.com:65536/", nullptr},
    {"http://example.com:8a/", nullptr},
    {"http://[::1/", nullptr},
    {"http://[::1::2]/", nullptr},
    {"http://[1:2:3:4:5:6:7:8:9]/", nullptr},
    {"http://[::1.2.3]/", nullptr},
    {"http://256.0.0.1/", nullptr},
    {"http://1.2.3.4.5/", nullptr},
    {"http://example.123/", nullptr},
    {"https://xn--/", nullptr},
    {"https://a\xE2\x80\x8D"
     "b.example/",
     nullptr},
    {"https://exa<mple.com/", nullptr},
};

TEST(AiEndpointTest, ResolvesBaseUrlsToTheirNormalForm) {
  for (const auto& c : kResolveCases) {
    auto resolved = ai::resolve_ai_endpoint(c.input);
    if (c.resolved == nullptr) {
      EXPECT_FALSE(resolved.ok()) << "'" << c.input << "' resolved to " << resolved->serialize();
      if (!resolved.ok()) {
        EXPECT_EQ(resolved.error(), "ai_endpoint_invalid") << c.input;
      }
    } else {
      ASSERT_TRUE(resolved.ok()) << "'" << c.input << "' was refused";
      EXPECT_EQ(resolved->serialize(), c.resolved) << c.input;
    }
  }
}

TEST(AiEndpointTest, JoinsProtocolPathsAfterTheBasePath) {
  auto base = ai::resolve_ai_endpoint("https://generativelanguage.example/v1beta");
  ASSERT_TRUE(base.ok());
  const std::pair<const char*, const char*> joins[] = {
      {"chat/completions", "https://generativelanguage.example/v1beta/chat/completions"},
      {"messages", "https://generativelanguage.example/v1beta/messages"},
      {"models", "https://generativelanguage.example/v1beta/models"},
      {"models/gemini-2.5-flash:streamGenerateContent?alt=sse",
       "https://generativelanguage.example/v1beta/models/"
       "gemini-2.5-flash:streamGenerateContent?alt=sse"},
  };
  for (const auto& [reference, expected] : joins) {
    auto joined = ai::join_ai_endpoint(*base, reference);
    ASSERT_TRUE(joined.ok()) << reference;
    EXPECT_EQ(joined->serialize(), expected);
  }
  auto root = ai::resolve_ai_endpoint("http://[::1]:8080");
  ASSERT_TRUE(root.ok());
  EXPECT_EQ(ai::join_ai_endpoint(*root, "models")->serialize(), "http://[::1]:8080/models");
}

TEST(AiEndpointTest, KeysTravelInClearOnlyToLoopbackHosts) {
  const std::pair<const char*, bool> cases[] = {
      {"https://api.example.com", true},    {"http://127.0.0.1:1234", true},
      {"http://127.9.8.7", true},           {"http://localhost:11434/v1", true},
      {"http://LOCALHOST", true},           {"http://[::1]", true},
      {"http://api.example.com", false},    {"http://0.0.0.0:1234", false},
      {"http://128.0.0.1", false},          {"http://localhost.example", false},
      {"http://[::ffff:127.0.0.1]", false}, {"http://192.168.1.10:11434", false},
  };
  for (const auto& [input, allowed] : cases) {
    auto url = ai::resolve_ai_endpoint(input);
    ASSERT_TRUE(url.ok()) << input;
    EXPECT_EQ(ai::may_carry_api_key(*url), allowed) << input;
  }
}

TEST(AiEndpointTest, ModelIdsForTheGeminiPath) {
  for (const char* valid : {"gemini-2.5-flash", "A.b_c-9", ""})
    EXPECT_TRUE(ai::is_valid_model_id(valid)) << valid;
  for (const char* invalid : {"models/gemini-2.5-flash", "gemini 2.5", " gemini-2.5-flash", "a:b",
                              "a?b", "a#b", "a%20", "gémini"})
    EXPECT_FALSE(ai::is_valid_model_id(invalid)) << invalid;
}

struct RefusalCase {
  const char* label;
  Json changes;  // members replaced in the default request
  const char* error;
};

TEST(AiValidationTest, RefusedRequestsNeverReachTheProvider) {
  FakeProvider provider([](const auto&, std::size_t) { return testing::http_reply(200, "{}"); });
  const std::string blanks = " \t\n\r\xE3\x80\x80\xC2\xA0\xE2\x80\xA8";
  std::string many_blanks;
  while (many_blanks.size() <= 1'000'001) many_blanks += blanks;
  const RefusalCase cases[] = {
      {"empty content", {{"content", ""}}, "ai_content_empty"},
      {"blank content", {{"content", blanks}}, "ai_content_empty"},
      {"long blank content", {{"content", many_blanks}}, "ai_content_empty"},
      {"content of 1,000,001 bytes",
       {{"content", std::string(1'000'001, 'a')}},
       "ai_content_too_large"},
      {"400,000 three-byte characters",
       {{"content",
         [] {
           std::string text;
           for (int i = 0; i < 400'000; ++i) text += "\xE4\xB8\xAD";
           return text;
         }()}},
       "ai_content_too_large"},
      {"empty model", {{"model", ""}}, "ai_model_invalid"},
      {"blank model", {{"model", " \t "}}, "ai_model_invalid"},
      {"model of 161 bytes", {{"model", std::string(161, 'm')}}, "ai_model_invalid"},
      {"empty base URL", {{"baseUrl", ""}}, "ai_endpoint_invalid"},
      {"base URL with a query", {{"baseUrl", provider.url("/v1?")}}, "ai_endpoint_invalid"},
      {"base URL with a user", {{"baseUrl", "http://u@127.0.0.1:1/v1"}}, "ai_endpoint_invalid"},
      {"content checked before the protocol",
       {{"content", ""}, {"protocol", "nope"}},
       "ai_content_empty"},
      {"content checked before the key",
       {{"content", ""}, {"requiresKey", true}},
       "ai_content_empty"},
      {"gemini model with a prefix",
       {{"protocol", "gemini"}, {"model", "models/gemini-2.5-flash"}},
       "ai_model_invalid"},
      {"gemini model with a blank",
       {{"protocol", "gemini"}, {"model", "gemini 2.5"}},
       "ai_model_invalid"},
      {"gemini model with a leading blank",
       {{"protocol", "gemini"}, {"model", " gemini-2.5"}},
       "ai_model_invalid"},
      {"protocol in capitals", {{"protocol", "OpenAI"}}, "ai_protocol_invalid"},
      {"protocol with a blank", {{"protocol", "openai "}}, "ai_protocol_invalid"},
  };
  CommandHarness harness;
  for (const auto& c : cases) {
    Json request = testing::generate_request(provider.url());
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) request[it.key()] = it.value();
    auto reply = harness.call("generate_ai_text", testing::generate_args(request));
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), c.error) << c.label;
  }
  EXPECT_EQ(provider.request_count(), 0u);
  EXPECT_TRUE(testing::deltas(harness).empty());
}

TEST(AiValidationTest, LimitsAreInclusiveAndModelsGoOutAsSent) {
  FakeProvider provider([](const auto&, std::size_t) {
    return testing::http_reply(200, R"({"choices":[{"message":{"content":"ok"}}]})");
  });
  CommandHarness harness;
  Json request = testing::generate_request(provider.url("/v1/chat/completions/"));
  request["content"] = std::string(1'000'000, 'a');
  request["model"] = std::string(160, 'm');
  auto reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, "ok");

  request["content"] = "x";
  request["model"] = "  gpt-4o  ";
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_TRUE(reply.ok()) << reply.error();

  auto requests = provider.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].target, "/v1/chat/completions");
  EXPECT_EQ(Json::parse(requests[0].body)["model"], std::string(160, 'm'));
  EXPECT_EQ(Json::parse(requests[1].body)["model"], "  gpt-4o  ");
}

}  // namespace
}  // namespace vorlane
