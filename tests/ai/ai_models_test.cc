// list_ai_models against the fake provider: paging with each protocol's
// cursor, the element rules, the merged and sorted reply, the failures and
// the time budget.
#include <gtest/gtest.h>

#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::FakeProvider;
using testing::models_request;
using testing::RecordedRequest;

Reply list_models(CommandHarness& harness, const Json& request) {
  return harness.call("list_ai_models", Json{{"request", request}});
}

// A provider answering the n-th request with pages[n] (status 200).
FakeProvider paging(std::vector<std::string> pages) {
  return FakeProvider([pages = std::move(pages)](const RecordedRequest&, std::size_t index) {
    return testing::http_reply(200, index < pages.size() ? pages[index] : "{}");
  });
}

std::vector<std::string> targets(const FakeProvider& provider) {
  std::vector<std::string> out;
  for (const auto& request : provider.requests()) out.push_back(request.target);
  return out;
}

TEST(AiModelsTest, OpenAiPagesAreFollowedAndMerged) {
  auto provider = paging({
      R"({"data":[{"id":"b"},{"id":"a"}],"has_more":true,"last_id":"a"})",
      R"({"data":[{"id":"B"},{"id":"a"}],"has_more":true,"last_id":"x y&z/é"})",
      R"({"data":[{"id":"c"}],"has_more":false,"last_id":"c"})",
  });
  CommandHarness harness;
  auto reply = list_models(harness, models_request(provider.url("/v1/chat/completions")));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json::array({"B", "a", "b", "c"}));
  EXPECT_EQ(targets(provider), (std::vector<std::string>{"/v1/models", "/v1/models?after_id=a",
                                                         "/v1/models?after_id=x+y%26z%2F%C3%A9"}));
  for (const auto& request : provider.requests()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.body, "");
    EXPECT_EQ(request.header("authorization"), std::nullopt);  // no key
  }
}

TEST(AiModelsTest, GeminiPagesWithTokens) {
  auto provider = paging({
      R"({"models":[)"
      R"({"name":"models/gemini-2.5-flash","supportedGenerationMethods":["countTokens","generateContent"]},)"
      R"({"name":"models/embedding","supportedGenerationMethods":["embedContent"]},)"
      R"({"name":"models/none","supportedGenerationMethods":[]},)"
      R"({"name":"models/missing"},)"
      R"({"name":"models/models/twice","supportedGenerationMethods":["generateContent"]},)"
      R"({"name":"models/","supportedGenerationMethods":["generateContent"]},)"
      R"({"name":"plain","supportedGenerationMethods":["generateContent"]},)"
      R"({"id":"by-id","supportedGenerationMethods":["generateContent"]},)"
      R"({"name":"models/Case","supportedGenerationMethods":["GenerateContent"]}],)"
      R"("nextPageToken":"t 1&2"})",
      R"({"models":[{"name":"models/gemini-pro","supportedGenerationMethods":["generateContent"]}],"nextPageToken":""})",
  });
  CommandHarness harness;
  auto reply = list_models(harness, models_request(provider.url("/v1beta/"), "gemini", "  k  "));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json::array({"gemini-2.5-flash", "gemini-pro", "plain", "twice"}));
  EXPECT_EQ(targets(provider),
            (std::vector<std::string>{"/v1beta/models", "/v1beta/models?pageToken=t+1%262"}));
  EXPECT_EQ(provider.requests()[0].header("x-goog-api-key"), "k");
}

struct PageCase {
  const char* label;
  const char* protocol;
  std::vector<std::string> pages;
  std::vector<int> statuses;  // per page; 200 when not given
  Json outcome;               // the id array, or the error string
  std::size_t requests;
};

TEST(AiModelsTest, PageOutcomes) {
  const std::string key = "sk-live-123";
  const PageCase cases[] = {
      {"openai elements",
       "openai",
       {R"({"data":[{"id":5},{"id":null},{"id":""},{},"text",{"id":"ok","supportedGenerationMethods":[]}]})"},
       {},
       Json::array({"ok"}),
       1},
      {"has_more without last_id",
       "anthropic",
       {R"({"data":[{"id":"a"}],"has_more":true})"},
       {},
       Json::array({"a"}),
       1},
      {"has_more with an empty last_id",
       "openai",
       {R"({"data":[{"id":"a"}],"has_more":true,"last_id":""})"},
       {},
       Json::array({"a"}),
       1},
      {"has_more as a string",
       "openai",
       {R"({"data":[{"id":"a"}],"has_more":"true","last_id":"a"})"},
       {},
       Json::array({"a"}),
       1},
      {"repeated cursor",
       "openai",
       {R"({"data":[{"id":"a"}],"has_more":true,"last_id":"p1"})",
        R"({"data":[{"id":"b"}],"has_more":true,"last_id":"p2"})",
        R"({"data":[{"id":"c"}],"has_more":true,"last_id":"p1"})"},
       {},
       "ai_response_invalid",
       3},
      {"empty object", "openai", {"{}"}, {}, "ai_response_invalid", 1},
      {"an array", "openai", {"[]"}, {}, "ai_response_invalid", 1},
      {"data an object", "openai", {R"({"data":{}})"}, {}, "ai_response_invalid", 1},
      {"gemini without models", "gemini", {R"({"data":[]})"}, {}, "ai_response_invalid", 1},
      {"not JSON", "openai", {"<html>"}, {}, "ai_response_invalid", 1},
      {"empty list", "openai", {R"({"data":[]})"}, {}, "ai_models_empty", 1},
      {"nothing kept",
       "gemini",
       {R"({"models":[{"name":"models/e","supportedGenerationMethods":["embedContent"]}]})"},
       {},
       "ai_models_empty",
       1},
      {"not found",
       "openai",
       {R"({"error":{"message":"nope"}})"},
       {404},
       "ai_models_unsupported",
       1},
      {"method not allowed", "anthropic", {""}, {405}, "ai_models_unsupported", 1},
      {"not found on page two",
       "openai",
       {R"({"data":[{"id":"a"}],"has_more":true,"last_id":"a"})", ""},
       {200, 404},
       "ai_models_unsupported",
       2},
      {"redirect", "openai", {R"({"message":"moved"})"}, {301}, "ai_http_301: moved", 1},
      {"key quoted twice",
       "openai",
       {R"({"error":{"message":"key sk-live-123 is bad: sk-live-123"}})"},
       {401},
       "ai_http_401: key [redacted] is bad: [redacted]",
       1},
      {"ids not UTF-8",
       "openai",
       {"{\"data\":[{\"id\":\"a\xFF\"}]}"},
       {},
       Json::array({"a\xEF\xBF\xBD"}),
       1},
  };
  for (const auto& c : cases) {
    FakeProvider provider([&](const RecordedRequest&, std::size_t index) {
      const int status = index < c.statuses.size() ? c.statuses[index] : 200;
      return testing::http_reply(status, index < c.pages.size() ? c.pages[index] : "{}");
    });
    CommandHarness harness;
    auto reply = list_models(harness, models_request(provider.url(), c.protocol, key));
    if (c.outcome.is_array()) {
      ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
      EXPECT_EQ(*reply, c.outcome) << c.label;
    } else {
      ASSERT_FALSE(reply.ok()) << c.label << ": " << reply->dump();
      EXPECT_EQ(reply.error(), c.outcome.get<std::string>()) << c.label;
    }
    EXPECT_EQ(provider.request_count(), c.requests) << c.label;
  }
}

TEST(AiModelsTest, KeysAndHeadersPerProtocol) {
  auto provider = FakeProvider([](const RecordedRequest& request, std::size_t) {
    return testing::http_reply(200, request.target.find("gemini") != std::string::npos
                                        ? R"({"models":[]})"
                                        : R"({"data":[{"id":"m"}]})");
  });
  CommandHarness harness;
  // A typed key is trimmed and used, even when a stored key is required:
  // the keyring is not asked (this provider id would be refused there).
  auto reply = list_models(
      harness, models_request(provider.url("/a"), "openai", " \tsk-1 \n", true, "not a valid id"));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(provider.requests().back().header("authorization"), "Bearer sk-1");

  // A blank typed key counts as none: without requiresKey the key is empty.
  reply = list_models(harness, models_request(provider.url("/b"), "openai", "  "));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(provider.requests().back().header("authorization"), std::nullopt);

  reply = list_models(harness, models_request(provider.url("/c"), "anthropic", nullptr));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(provider.requests().back().header("x-api-key"), "");
  EXPECT_EQ(provider.requests().back().header("anthropic-version"), "2023-06-01");

  reply = list_models(harness, models_request(provider.url("/gemini"), "gemini", ""));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_models_empty");
  EXPECT_EQ(provider.requests().back().header("x-goog-api-key"), "");
  EXPECT_EQ(provider.request_count(), 4u);
}

TEST(AiModelsTest, RefusalsBeforeAnythingIsSent) {
  FakeProvider provider([](const RecordedRequest&, std::size_t) {
    return testing::http_reply(200, R"({"data":[{"id":"m"}]})");
  });
  const std::string missing = testing::unique_provider("never-stored");
  const std::tuple<const char*, Json, const char*> cases[] = {
      {"endpoint first", models_request("ftp://x", "openai", nullptr, true, missing),
       "ai_endpoint_invalid"},
      {"no key stored", models_request(provider.url(), "openai", nullptr, true, missing),
       "ai_key_missing"},
      {"key before protocol", models_request(provider.url(), "OpenAI", "", true, missing),
       "ai_key_missing"},
      {"invalid provider id", models_request(provider.url(), "openai", nullptr, true, "a.b"),
       "ai_provider_invalid"},
      {"protocol in capitals", models_request(provider.url(), "OpenAI", "k"),
       "ai_protocol_invalid"},
      {"key with a line break", models_request(provider.url(), "openai", "sk-a\nb"),
       "ai_network_error"},
      {"key with a control character", models_request(provider.url(), "gemini", "sk\x01"),
       "ai_network_error"},
      {"key in clear to another host",
       models_request("http://0.0.0.0:" + std::to_string(provider.port()) + "/v1", "openai", "k"),
       "ai_endpoint_invalid"},
  };
  CommandHarness harness;
  for (const auto& [label, request, error] : cases) {
    auto reply = list_models(harness, request);
    ASSERT_FALSE(reply.ok()) << label;
    EXPECT_EQ(reply.error(), error) << label;
  }
  EXPECT_EQ(provider.request_count(), 0u);
}

TEST(AiModelsTest, TransportFailuresAndTheBudget) {
  CommandHarness harness;
  auto reply = list_models(
      harness,
      models_request("http://127.0.0.1:" + std::to_string(testing::closed_loopback_port())));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_network_error");

  // One budget for all pages; a page alone may take 20 s, so only the budget
  // can end these listings. The budget is ten times the endless provider's
  // page, and the bound on the time half the silent provider's pause: a
  // loaded machine that stretches every step many times still finishes a
  // first page within the budget and ends well inside the bound.
  ai::AiLimits limits;
  limits.listing_budget = 1s;
  limits.listing_page = 20s;
  testing::ScopedAiLimits scoped(limits);
  const auto silent_for = 10s;

  // A provider that keeps announcing new pages: they are followed until the
  // budget is spent.
  FakeProvider endless([](const RecordedRequest&, std::size_t index) {
    auto reply = testing::http_reply(200, R"({"data":[{"id":"m"}],"has_more":true,"last_id":"p)" +
                                              std::to_string(index) + "\"}");
    reply.steps.front().pause = 100ms;
    return reply;
  });
  auto start = std::chrono::steady_clock::now();
  reply = list_models(harness, models_request(endless.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_request_timeout");
  EXPECT_LT(std::chrono::steady_clock::now() - start, silent_for / 2);
  EXPECT_GE(endless.request_count(), 2u);

  // A page started with little budget left gets only what is left, not its
  // own 20 s nor the 10 s the provider stays silent.
  FakeProvider silent([&](const RecordedRequest&, std::size_t) {
    return testing::ScriptedReply{{}, silent_for};
  });
  start = std::chrono::steady_clock::now();
  reply = list_models(harness, models_request(silent.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_request_timeout");
  EXPECT_LT(std::chrono::steady_clock::now() - start, silent_for / 2);

  // Pages and their bodies are bounded.
  limits.max_body_bytes = 32;
  testing::ScopedAiLimits small(limits);
  FakeProvider big([](const RecordedRequest&, std::size_t) {
    return testing::http_reply(200, R"({"data":[{"id":")" + std::string(100, 'x') + "\"}]}");
  });
  reply = list_models(harness, models_request(big.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_response_invalid");
}

}  // namespace
}  // namespace vorlane
