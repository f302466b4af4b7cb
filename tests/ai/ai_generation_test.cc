// generate_ai_text against the fake provider: the bytes of each protocol's
// request, the decoding of streamed and whole replies with their deltas,
// unsuccessful replies, transport failures and time limits.
#include <gtest/gtest.h>

#include "ai/ai_protocol.h"
#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::delta;
using testing::FakeProvider;
using testing::RecordedRequest;
using testing::ScriptedReply;

std::string data_event(const Json& payload) { return "data: " + payload.dump() + "\n\n"; }

std::string openai_text(const std::string& text) {
  return data_event({{"choices", Json::array({{{"delta", {{"content", text}}}}})}});
}

const std::string kDone = "data: [DONE]\n\n";
const std::string kSystem(ai::kAiSystemPrompt);

Reply generate(CommandHarness& harness, const Json& request, const std::string& id = "req-1") {
  return harness.call("generate_ai_text", testing::generate_args(request, id));
}

// A provider that answers every request with the same reply.
FakeProvider answering(ScriptedReply reply) {
  return FakeProvider([reply](const RecordedRequest&, std::size_t) { return reply; });
}

// --- what is sent -------------------------------------------------------

TEST(AiGenerationRequestTest, OpenAiRequestBytes) {
  auto provider = answering(testing::stream_reply({openai_text("ok"), kDone}));
  CommandHarness harness;
  auto reply = generate(harness, testing::generate_request(provider.url("/v1")));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, "ok");

  const auto requests = provider.requests();
  ASSERT_EQ(requests.size(), 1u);
  const auto& sent = requests[0];
  EXPECT_EQ(sent.method, "POST");
  EXPECT_EQ(sent.target, "/v1/chat/completions");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(sent.header("authorization"), std::nullopt);
  EXPECT_EQ(sent.header("expect"), std::nullopt);
  EXPECT_EQ(
      sent.body,
      R"({"max_tokens":32768,"messages":[{"content":")" + kSystem +
          R"(","role":"system"},{"content":"Instruction:\nFix\n\nMarkdown content:\nHello","role":"user"}],"model":"m","stream":true,"temperature":0.4000000059604645})");
}

TEST(AiGenerationRequestTest, AnthropicRequestBytes) {
  auto provider = answering(testing::stream_reply(
      {data_event({{"type", "content_block_delta"}, {"delta", {{"text", "ok"}}}}),
       data_event({{"type", "message_stop"}})}));
  CommandHarness harness;
  Json request = testing::generate_request(provider.url("/v1/messages"));
  request["protocol"] = "anthropic";
  auto reply = generate(harness, request);
  ASSERT_TRUE(reply.ok()) << reply.error();

  const auto sent = provider.requests().at(0);
  EXPECT_EQ(sent.target, "/v1/messages");
  EXPECT_EQ(sent.header("x-api-key"), "");  // sent, empty, without a key
  EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  std::vector<std::string> names;
  for (const auto& [name, value] : sent.headers) names.push_back(name);
  const auto position = [&](const char* name) {
    return std::find(names.begin(), names.end(), name) - names.begin();
  };
  EXPECT_LT(position("x-api-key"), position("anthropic-version"));
  EXPECT_LT(position("anthropic-version"), position("content-type"));
  EXPECT_EQ(
      sent.body,
      R"({"max_tokens":32768,"messages":[{"content":"Instruction:\nFix\n\nMarkdown content:\nHello","role":"user"}],"model":"m","stream":true,"system":")" +
          kSystem + R"(","temperature":0.4000000059604645})");
}

TEST(AiGenerationRequestTest, GeminiRequestBytes) {
  auto provider = answering(testing::stream_reply({data_event(
      {{"candidates", Json::array({{{"content", {{"parts", Json::array({{{"text", "ok"}}})}}},
                                    {"finishReason", "STOP"}}})}})}));
  CommandHarness harness;
  Json request = testing::generate_request(provider.url("/v1beta"));
  request["protocol"] = "gemini";
  request["model"] = "gemini-2.5-flash";
  auto reply = generate(harness, request);
  ASSERT_TRUE(reply.ok()) << reply.error();

  const auto sent = provider.requests().at(0);
  EXPECT_EQ(sent.target, "/v1beta/models/gemini-2.5-flash:streamGenerateContent?alt=sse");
  EXPECT_EQ(sent.header("x-goog-api-key"), "");
  EXPECT_EQ(sent.header("content-type"), "application/json");
  EXPECT_EQ(
      sent.body,
      R"({"contents":[{"parts":[{"text":"Instruction:\nFix\n\nMarkdown content:\nHello"}],"role":"user"}],"generationConfig":{"maxOutputTokens":32768,"temperature":0.4000000059604645},"system_instruction":{"parts":[{"text":")" +
          kSystem + R"("}]}})");
}

struct BodyCase {
  const char* label;
  Json changes;
  const char* member;    // top-level member of the openai body
  std::string expected;  // its JSON text
};

TEST(AiGenerationRequestTest, ValuesGoOutAsTheyWereGiven) {
  auto provider = answering(testing::stream_reply({openai_text("ok"), kDone}));
  const BodyCase cases[] = {
      {"no token limit", {{"maxTokens", 0}}, "max_tokens", "0"},
      {"largest token limit", {{"maxTokens", 4294967295u}}, "max_tokens", "4294967295"},
      {"whole temperature", {{"temperature", 2}}, "temperature", "2.0"},
      {"float temperature", {{"temperature", 0.7}}, "temperature", "0.699999988079071"},
      {"exact temperature", {{"temperature", 1.5}}, "temperature", "1.5"},
      {"temperature out of range", {{"temperature", 1e39}}, "temperature", "null"},
      {"instruction trimmed, content kept",
       {{"instruction", " \n Fix it\t\xE3\x80\x80"}, {"content", "\n\n# T\xC3\xA9st\n\n"}},
       "messages",
       R"([{"content":")" + kSystem +
           R"(","role":"system"},{"content":"Instruction:\nFix it\n\nMarkdown content:\n\n\n# Tést\n\n","role":"user"}])"},
      {"blank instruction",
       {{"instruction", "  "}, {"content", "a\"\\\x01"}},
       "messages",
       R"([{"content":")" + kSystem +
           R"(","role":"system"},{"content":"Instruction:\n\n\nMarkdown content:\na\"\\\u0001","role":"user"}])"},
      {"model with blanks", {{"model", " gemini-2.5-flash "}}, "model", R"(" gemini-2.5-flash ")"},
  };
  CommandHarness harness;
  for (const auto& c : cases) {
    Json request = testing::generate_request(provider.url());
    for (auto it = c.changes.begin(); it != c.changes.end(); ++it) request[it.key()] = it.value();
    auto reply = generate(harness, request);
    ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
    const std::string body = provider.requests().back().body;
    const std::string needle = std::string("\"") + c.member + "\":" + c.expected;
    EXPECT_NE(body.find(needle), std::string::npos) << c.label << ": " << body;
  }
}

// --- streamed replies ---------------------------------------------------

struct StreamCase {
  const char* label;
  const char* protocol;
  std::vector<std::string> chunks;
  std::string outcome;  // the reply text, or the error
  bool ok;
  std::vector<Json> deltas;
};

std::string anthropic(const Json& event) { return data_event(event); }

std::string gemini(const Json& parts, const Json& finish = nullptr) {
  Json candidate = {{"content", {{"parts", parts}}}};
  if (!finish.is_null()) candidate["finishReason"] = finish;
  return data_event({{"candidates", Json::array({candidate})}});
}

std::string openai_delta(const Json& delta_member, const Json& finish = nullptr) {
  return data_event(
      {{"choices", Json::array({{{"delta", delta_member}, {"finish_reason", finish}}})}});
}

TEST(AiGenerationStreamTest, EachStreamOutcome) {
  const StreamCase cases[] = {
      {"split at awkward places",
       "openai",
       {"da", "ta: {\"choices\":[{\"delta\":{\"con", "tent\":\"H\xC3", "\xA9\"}}]}\r", "\n", "\r\n",
        "data: [DO", "NE]\n\n"},
       "H\xC3\xA9",
       true,
       {delta("H\xC3\xA9")}},
      {"answer trimmed, deltas kept",
       "openai",
       {openai_text("  Hello"), openai_text(" world\n"), kDone},
       "Hello world",
       true,
       {delta("  Hello"), delta(" world\n")}},
      {"joined data lines and ignored lines",
       "openai",
       {": comment\nevent: delta\nid: 1\nretry: 5\n\n\ndata:{\"choices\":\ndata: "
        "[{\"delta\":{\"content\":\"x\"}}]}\n  data: ignored\ndata\n\n",
        kDone},
       "x",
       true,
       {delta("x")}},
      {"done without text", "openai", {kDone}, "ai_response_empty", false, {}},
      {"reasoning only",
       "openai",
       {openai_delta({{"reasoning_content", "thinking"}}), kDone},
       "ai_response_empty",
       false,
       {delta("", "thinking")}},
      {"token limit",
       "openai",
       {openai_text("a"), openai_delta({{"content", "b"}}, "length")},
       "ai_response_incomplete",
       false,
       {delta("a")}},
      {"empty finish reason",
       "openai",
       {openai_delta({{"content", "b"}}, "")},
       "ai_response_incomplete",
       false,
       {}},
      {"null finish reason, then stop",
       "openai",
       {openai_delta({{"content", "a"}}, nullptr), openai_delta({{"content", "b"}}, "stop")},
       "ab",
       true,
       {delta("a"), delta("b")}},
      {"reasoning fields",
       "openai",
       {openai_delta({{"reasoning_content", "rc"}, {"reasoning", "r"}}),
        openai_delta({{"reasoning", "r2"}}),
        openai_delta({{"reasoning_content", nullptr}, {"reasoning", "r3"}}),
        openai_delta({{"content", "t"}, {"reasoning_content", 5}}), kDone},
       "t",
       true,
       {delta("", "rc"), delta("", "r2"), delta("t")}},
      {"error member",
       "openai",
       {openai_text("a"), data_event({{"error", nullptr}})},
       "ai_response_invalid",
       false,
       {delta("a")}},
      {"empty data line", "openai", {"data:\n\n"}, "ai_response_invalid", false, {}},
      {"not JSON", "openai", {"data: {oops}\n\n"}, "ai_response_invalid", false, {}},
      {"line not UTF-8",
       "openai",
       {openai_text("a"), "data: \"\xC3\x28\"\n\n"},
       "ai_response_invalid",
       false,
       {delta("a")}},
      {"no end marker",
       "openai",
       {openai_text("partial")},
       "ai_response_incomplete",
       false,
       {delta("partial")}},
      {"anthropic thinking and text",
       "anthropic",
       {anthropic({{"type", "message_start"}, {"message", {{"id", "m"}}}}),
        anthropic({{"type", "content_block_start"},
                   {"index", 0},
                   {"content_block", {{"type", "thinking"}, {"thinking", ""}}}}),
        anthropic({{"type", "content_block_delta"}, {"delta", {{"thinking", "hmm"}}}}),
        anthropic({{"type", "content_block_start"},
                   {"index", 1},
                   {"content_block", {{"type", "text"}, {"text", "He"}}}}),
        anthropic({{"type", "content_block_delta"}, {"delta", {{"text", "llo"}}}}),
        anthropic({{"type", "message_delta"}, {"delta", {{"stop_reason", "end_turn"}}}}),
        anthropic({{"type", "message_stop"}})},
       "Hello",
       true,
       {delta("", "hmm"), delta("He"), delta("llo")}},
      {"anthropic token limit",
       "anthropic",
       {anthropic({{"type", "content_block_delta"}, {"delta", {{"text", "a"}}}}),
        anthropic({{"type", "message_delta"}, {"delta", {{"stop_reason", "max_tokens"}}}}),
        anthropic({{"type", "message_stop"}})},
       "ai_response_incomplete",
       false,
       {delta("a")}},
      {"anthropic error event",
       "anthropic",
       {anthropic({{"type", "error"}, {"error", {{"message", "overloaded"}}}})},
       "ai_response_invalid",
       false,
       {}},
      {"gemini thought and text",
       "gemini",
       {gemini(Json::array({{{"text", "plan"}, {"thought", true}}, {{"text", "Done"}}}), "STOP")},
       "Done",
       true,
       {delta("Done", "plan")}},
      {"gemini parts over events",
       "gemini",
       {gemini(Json::array({{{"text", "A"}}, {{"text", 5}}, {{"text", "B"}, {"thought", "yes"}}})),
        gemini(Json::array()), gemini(Json::array({{{"text", "C"}}}), "STOP")},
       "ABC",
       true,
       {delta("AB"), delta("C")}},
      {"gemini token limit",
       "gemini",
       {gemini(Json::array({{{"text", "A"}}}), "MAX_TOKENS")},
       "ai_response_incomplete",
       false,
       {}},
      {"gemini error",
       "gemini",
       {data_event({{"error", {{"code", 500}}}})},
       "ai_response_invalid",
       false,
       {}},
  };
  FakeProvider provider([&](const RecordedRequest& request, std::size_t index) {
    return testing::stream_reply(cases[index].chunks, "text/event-stream", 5ms);
  });
  for (const auto& c : cases) {
    CommandHarness harness;
    Json request = testing::generate_request(provider.url());
    request["protocol"] = c.protocol;
    auto reply = generate(harness, request);
    if (c.ok) {
      ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
      EXPECT_EQ(*reply, c.outcome) << c.label;
    } else {
      ASSERT_FALSE(reply.ok()) << c.label << ": " << *reply;
      EXPECT_EQ(reply.error(), c.outcome) << c.label;
    }
    EXPECT_EQ(testing::deltas(harness), c.deltas) << c.label;
  }
}

TEST(AiGenerationStreamTest, ReadingStopsAtTheRegularEnd) {
  // The provider keeps the connection open after its end marker.
  auto reply_script = testing::stream_reply({openai_text("done"), kDone + ": more\n"});
  reply_script.hold = 10s;
  auto provider = answering(reply_script);
  CommandHarness harness;
  const auto start = std::chrono::steady_clock::now();
  auto reply = generate(harness, testing::generate_request(provider.url()));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, "done");
  // Not held until the provider closes (with room for a loaded machine).
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
  EXPECT_TRUE(provider.wait_for_client_close(2s));
}

struct KindCase {
  const char* label;
  const char* content_type;
  std::string body;
  std::string outcome;
  bool ok;
};

TEST(AiGenerationStreamTest, TheContentTypeDecidesHowTheReplyIsRead) {
  const std::string whole = R"({"choices":[{"message":{"content":"  whole\n"}}]})";
  const std::string stream = openai_text("streamed") + kDone;
  const KindCase cases[] = {
      {"event stream with a charset", "text/event-stream; charset=utf-8", stream, "streamed", true},
      {"marker inside another value", "application/x-text/event-stream", stream, "streamed", true},
      {"marker in capitals", "Text/Event-Stream", stream, "ai_response_invalid", false},
      {"marker with a non-ASCII byte", "text/event-stream; x=\xC3\xA9", stream,
       "ai_response_invalid", false},
      {"JSON", "application/json", whole, "whole", true},
      {"no content type", "", whole, "whole", true},
      {"JSON with blanks around", "application/json", "\n " + whole + " \r\n", "whole", true},
      {"JSON with trailing text", "application/json", whole + "x", "ai_response_invalid", false},
      {"empty body", "application/json", "", "ai_response_invalid", false},
      {"null content", "application/json", R"({"choices":[{"message":{"content":null}}]})",
       "ai_response_empty", false},
      {"invalid UTF-8 in a string", "application/json",
       "{\"choices\":[{\"message\":{\"content\":\"a\xFF"
       "b\"}}]}",
       "a\xEF\xBF\xBD"
       "b",
       true},
      {"too deep", "application/json", std::string(200, '[') + std::string(200, ']'),
       "ai_response_invalid", false},
  };
  FakeProvider provider([&](const RecordedRequest&, std::size_t index) {
    return testing::http_reply(200, cases[index].body, cases[index].content_type);
  });
  CommandHarness harness;
  for (const auto& c : cases) {
    auto reply = generate(harness, testing::generate_request(provider.url()));
    if (c.ok) {
      ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
      EXPECT_EQ(*reply, c.outcome) << c.label;
    } else {
      ASSERT_FALSE(reply.ok()) << c.label;
      EXPECT_EQ(reply.error(), c.outcome) << c.label;
    }
  }
  // Only the two streamed replies sent deltas.
  EXPECT_EQ(testing::deltas(harness), (std::vector<Json>{delta("streamed"), delta("streamed")}));
}

TEST(AiGenerationStreamTest, WholeRepliesOfEachProtocol) {
  const std::pair<const char*, std::string> cases[] = {
      {"anthropic",
       R"({"content":[{"type":"thinking","thinking":"x"},{"type":"text","text":" Two"},)"
       R"({"type":"text","text":" parts "}]})"},
      {"gemini",
       R"({"candidates":[{"content":{"parts":[{"text":"plan","thought":true},{"text":" Two"},)"
       R"({"text":" parts "}]}}]})"},
  };
  FakeProvider provider([&](const RecordedRequest&, std::size_t index) {
    return testing::http_reply(200, cases[index].second);
  });
  CommandHarness harness;
  for (const auto& [protocol, body] : cases) {
    Json request = testing::generate_request(provider.url());
    request["protocol"] = protocol;
    request["model"] = "m-1";
    auto reply = generate(harness, request);
    ASSERT_TRUE(reply.ok()) << protocol << ": " << reply.error();
    EXPECT_EQ(*reply, "Two parts") << protocol;
  }
}

TEST(AiGenerationStreamTest, BodiesReadWholeAreBounded) {
  ai::AiLimits limits;
  limits.max_body_bytes = 64;
  testing::ScopedAiLimits scoped(limits);
  const std::string big =
      R"({"choices":[{"message":{"content":")" + std::string(100, 'x') + R"("}}]})";
  FakeProvider provider([&](const RecordedRequest&, std::size_t index) {
    return testing::http_reply(index == 0 ? 200 : 500, big);
  });
  CommandHarness harness;
  for (int i = 0; i < 2; ++i) {
    auto reply = generate(harness, testing::generate_request(provider.url()));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "ai_response_invalid") << i;
  }
}

// --- unsuccessful replies and transport failures -------------------------

TEST(AiGenerationFailureTest, UnsuccessfulRepliesNameTheirStatus) {
  const std::string long_text(300, 'z');
  const std::tuple<int, std::string, std::string, std::string> cases[] = {
      {401, R"({"error":{"message":"Invalid key"}})", "", "ai_http_401: Invalid key"},
      {429, R"({"message":"Slow down"})", "", "ai_http_429: Slow down"},
      {500, long_text, "", "ai_http_500: " + long_text.substr(0, 240)},
      {302, R"({"message":"moved"})", "Location: /elsewhere\r\n", "ai_http_302: moved"},
      {404, "", "", "ai_http_404: "},
      {500, "caf\xC3", "", "ai_http_500: caf\xEF\xBF\xBD"},
  };
  FakeProvider provider([&](const RecordedRequest&, std::size_t index) {
    const auto& [status, body, headers, expected] = cases[index];
    return testing::http_reply(status, body, "application/json", headers);
  });
  CommandHarness harness;
  for (const auto& [status, body, headers, expected] : cases) {
    auto reply = generate(harness, testing::generate_request(provider.url()));
    ASSERT_FALSE(reply.ok()) << status;
    EXPECT_EQ(reply.error(), expected);
  }
  // Nothing was followed: one request per call.
  EXPECT_EQ(provider.request_count(), std::size(cases));
}

TEST(AiGenerationFailureTest, TransportFailures) {
  CommandHarness harness;
  // Nothing listens.
  auto reply = generate(
      harness, testing::generate_request(
                   "http://127.0.0.1:" + std::to_string(testing::closed_loopback_port()) + "/v1"));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_network_error");

  // An unsuccessful reply whose body breaks off.
  ScriptedReply broken{{{0ms, "HTTP/1.1 500 Oops\r\nContent-Length: 100\r\n\r\nshort"}}, 0ms};
  auto provider = answering(broken);
  reply = generate(harness, testing::generate_request(provider.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_network_error");

  // A head that is not HTTP.
  auto garbage = answering(ScriptedReply{{{0ms, "SSH-2.0-Nope\r\n\r\n"}}, 0ms});
  reply = generate(harness, testing::generate_request(garbage.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_network_error");
}

TEST(AiGenerationFailureTest, TimeLimitsEndTheGeneration) {
  ai::AiLimits limits;
  limits.generation_idle = 300ms;
  limits.generation_total = 1500ms;
  testing::ScopedAiLimits scoped(limits);
  CommandHarness harness;

  // No reply head.
  auto silent = answering(ScriptedReply{{}, 10s});
  auto start = std::chrono::steady_clock::now();
  auto reply = generate(harness, testing::generate_request(silent.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_request_timeout");
  // Ended by the limit, not by the server's 10 s silence (with room for a
  // loaded machine).
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  // Silence in the middle of a stream; the delta sent before stays sent.
  auto stalled = testing::stream_reply({openai_text("first")});
  stalled.hold = 5s;
  auto stalling = answering(stalled);
  reply = generate(harness, testing::generate_request(stalling.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_request_timeout");
  EXPECT_EQ(testing::deltas(harness), std::vector<Json>{delta("first")});

  // A stream that keeps sending but outlasts the total limit.
  std::vector<std::string> trickle(240, ": still here\n");
  auto trickling = answering(testing::stream_reply(trickle, "text/event-stream", 50ms));
  start = std::chrono::steady_clock::now();
  reply = generate(harness, testing::generate_request(trickling.url()));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_request_timeout");
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_GE(elapsed, 1400ms);
  EXPECT_LT(elapsed, 6s) << "the 12 s trickle must be cut by the total limit";
}

}  // namespace
}  // namespace vorlane
