// Cancelling generations by request id: mid-stream, before the reply head,
// before the generation registered, and with two generations under one id.
#include <gtest/gtest.h>

#include <thread>

#include "ai/ai_registry.h"
#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::FakeProvider;
using testing::RecordedRequest;
using testing::ScriptedReply;

std::string openai_text(const std::string& text) {
  return "data: " + Json{{"choices", Json::array({{{"delta", {{"content", text}}}}})}}.dump() +
         "\n\n";
}

Reply cancel(CommandHarness& harness, const std::string& id) {
  return harness.call("cancel_ai_request", Json{{"requestId", id}});
}

bool registered(const std::string& id) { return ai::is_ai_generation_registered(id); }

// Waits until the harness has seen `count` deltas.
bool wait_for_deltas(CommandHarness& harness, std::size_t count) {
  for (int i = 0; i < 300; ++i) {
    if (testing::deltas(harness).size() >= count) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

std::future<Reply> start_generation(CommandHarness& harness, const FakeProvider& provider,
                                    const std::string& id) {
  return testing::start_call(harness, "generate_ai_text",
                             testing::generate_args(testing::generate_request(provider.url()), id));
}

TEST(AiCancelTest, AbortsARunningRequestOnceAndAlwaysAnswersNull) {
  CommandHarness harness;
  // An id of its own: the second cancellation finds nothing registered and
  // is remembered for a while, which would cancel another test's "req-1"
  // when the tests share one process.
  auto handle = ai::register_ai_generation("cancel-twice");
  for (int i = 0; i < 2; ++i) {
    auto reply = harness.call_text("cancel_ai_request", R"({"requestId":"cancel-twice"})");
    ASSERT_TRUE(reply.ok());
    EXPECT_TRUE(reply->is_null());
  }
  EXPECT_TRUE(handle->is_aborted());
  EXPECT_FALSE(registered("cancel-twice"));
}

TEST(AiCancelTest, UnknownIdIsNotAnError) {
  CommandHarness harness;
  auto reply = harness.call_text("cancel_ai_request", R"({"requestId":"nope"})");
  ASSERT_TRUE(reply.ok());
  EXPECT_TRUE(reply->is_null());
}

TEST(AiCancelTest, MidStreamClosesTheConnectionAndSendsNothingMore) {
  const std::vector<std::string> events(40, openai_text("x"));
  FakeProvider provider([&](const RecordedRequest&, std::size_t) {
    return testing::stream_reply(events, "text/event-stream", 50ms);
  });
  CommandHarness harness;
  auto reply = start_generation(harness, provider, "cancel-mid");
  ASSERT_TRUE(wait_for_deltas(harness, 2));
  ASSERT_TRUE(registered("cancel-mid"));

  auto answer = cancel(harness, "cancel-mid");
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
  ASSERT_EQ(reply.wait_for(2s), std::future_status::ready);
  auto result = reply.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ai_cancelled");

  const std::size_t sent = testing::deltas(harness).size();
  EXPECT_TRUE(provider.wait_for_client_close(2s));
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(testing::deltas(harness).size(), sent);
  EXPECT_LT(sent, events.size());
  EXPECT_FALSE(registered("cancel-mid"));

  // A second cancellation changes nothing.
  answer = cancel(harness, "cancel-mid");
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
}

TEST(AiCancelTest, WhileWaitingForTheReplyHead) {
  FakeProvider provider([](const RecordedRequest&, std::size_t) { return ScriptedReply{{}, 10s}; });
  CommandHarness harness;
  auto reply = start_generation(harness, provider, "cancel-head");
  ASSERT_TRUE(provider.wait_for_requests(1, 3s));
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(cancel(harness, "cancel-head").ok());
  auto result = reply.get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ai_cancelled");
  // Ended by the cancellation, not by the provider's 10 s silence (with
  // room for a loaded machine).
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(provider.wait_for_client_close(2s));
}

TEST(AiCancelTest, ACancellationBeforeRegistrationIsNotLost) {
  FakeProvider provider([](const RecordedRequest&, std::size_t) {
    return testing::stream_reply({openai_text("ok"), "data: [DONE]\n\n"});
  });
  CommandHarness harness;
  // The page cancelled before the generation's task got to register.
  ASSERT_TRUE(cancel(harness, "cancel-early").ok());
  auto result = start_generation(harness, provider, "cancel-early").get();
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), "ai_cancelled");
  EXPECT_EQ(provider.request_count(), 0u);
  EXPECT_FALSE(registered("cancel-early"));

  // The remembered cancellation is used up by that generation.
  result = start_generation(harness, provider, "cancel-early").get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, "ok");
  EXPECT_FALSE(registered("cancel-early"));
}

TEST(AiCancelTest, ARememberedCancellationExpires) {
  ai::AiLimits limits;
  limits.early_cancel_memory = 100ms;
  testing::ScopedAiLimits scoped(limits);
  FakeProvider provider([](const RecordedRequest&, std::size_t) {
    return testing::stream_reply({openai_text("ok"), "data: [DONE]\n\n"});
  });
  CommandHarness harness;
  ASSERT_TRUE(cancel(harness, "cancel-stale").ok());
  std::this_thread::sleep_for(250ms);
  auto result = start_generation(harness, provider, "cancel-stale").get();
  ASSERT_TRUE(result.ok()) << result.error();
}

TEST(AiCancelTest, TwoGenerationsUnderOneId) {
  FakeProvider provider([](const RecordedRequest&, std::size_t index) {
    if (index == 0) {
      auto reply = testing::stream_reply({openai_text("first")});
      reply.steps.push_back({600ms, "data: [DONE]\n\n"});
      return reply;
    }
    auto held = testing::stream_reply({openai_text("second")});
    held.hold = 10s;
    return held;
  });
  CommandHarness harness;
  auto first = start_generation(harness, provider, "twice");
  ASSERT_TRUE(provider.wait_for_requests(1, 3s));
  auto second = start_generation(harness, provider, "twice");
  ASSERT_TRUE(provider.wait_for_requests(2, 3s));

  // The first ends while the second holds the id: the entry stays the
  // second's, and the cancellation reaches only the second.
  auto first_result = first.get();
  ASSERT_TRUE(first_result.ok()) << first_result.error();
  EXPECT_EQ(*first_result, "first");
  EXPECT_TRUE(registered("twice"));
  ASSERT_TRUE(cancel(harness, "twice").ok());
  auto second_result = second.get();
  ASSERT_FALSE(second_result.ok());
  EXPECT_EQ(second_result.error(), "ai_cancelled");
  EXPECT_FALSE(registered("twice"));
}

TEST(AiCancelTest, AFinishedGenerationLeavesTheRegistry) {
  FakeProvider provider([](const RecordedRequest&, std::size_t) {
    return testing::http_reply(200, R"({"choices":[{"message":{"content":" whole "}}]})");
  });
  CommandHarness harness;
  auto result = start_generation(harness, provider, "finished").get();
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(*result, "whole");
  EXPECT_TRUE(testing::deltas(harness).empty());
  EXPECT_FALSE(registered("finished"));
}

}  // namespace
}  // namespace vorlane
