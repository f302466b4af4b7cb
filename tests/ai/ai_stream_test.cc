// The event-stream decoder fed chunk by chunk: every split point gives the
// same deltas and result, lines are framed on line feeds only, and the
// unterminated tail is bounded. (Protocol outcomes are tested end to end
// against the fake provider in ai_generation_test.cc.)
#include "ai/ai_stream.h"

#include <gtest/gtest.h>

#include "ai/ai_test_support.h"

namespace vorlane {
namespace {

using ai::AiProtocol;
using ai::AiStreamState;

struct Decoded {
  std::vector<Json> deltas;
  std::string result;  // the text, or "error: " + the error
};

Decoded decode(const std::vector<std::string>& chunks, AiProtocol protocol = AiProtocol::kOpenAi) {
  Decoded out;
  AiStreamState state;
  const ai::AiDeltaSink sink = [&](const Json& delta) { out.deltas.push_back(delta); };
  for (const auto& chunk : chunks) {
    auto status = ai::parse_ai_stream(state, chunk, protocol, sink);
    if (!status) {
      out.result = "error: " + status.error();
      return out;
    }
    if (state.finished) break;
  }
  auto result = ai::finish_ai_stream(state, protocol, sink);
  out.result = result ? *result : "error: " + result.error();
  return out;
}

const std::string kStream =
    ": keep-alive\r\n"
    "event: message\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\"Gr\xC3\xBC\xC3\x9F\"}}]}\r\n\r\n"
    "id: 2\n"
    "data:{\"choices\":[{\"delta\":{\"reasoning_content\":\"hm\xE4\xB8\xAD\"}}]}\n\n"
    "data: {\"choices\":[{\"delta\":\n"
    "data: {\"content\":\" \\u4e2d\\n\"}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"stop\"}]}\n\n";

TEST(AiStreamDecoderTest, EverySplitPointGivesTheSameDeltas) {
  const Decoded whole = decode({kStream});
  ASSERT_EQ(whole.result, "Gr\xC3\xBC\xC3\x9F \xE4\xB8\xAD");
  ASSERT_EQ(whole.deltas.size(), 3u);
  EXPECT_EQ(whole.deltas[0], testing::delta("Gr\xC3\xBC\xC3\x9F"));
  EXPECT_EQ(whole.deltas[1], testing::delta("", "hm\xE4\xB8\xAD"));
  EXPECT_EQ(whole.deltas[2], testing::delta(" \xE4\xB8\xAD\n"));
  EXPECT_EQ(whole.deltas[0].dump(), R"({"text":"Grüß","reasoning":""})");

  for (std::size_t cut = 1; cut < kStream.size(); ++cut) {
    const Decoded split = decode({kStream.substr(0, cut), kStream.substr(cut)});
    EXPECT_EQ(split.result, whole.result) << "cut at " << cut;
    EXPECT_EQ(split.deltas, whole.deltas) << "cut at " << cut;
  }
  std::vector<std::string> bytes;
  for (char c : kStream) bytes.emplace_back(1, c);
  const Decoded byte_by_byte = decode(bytes);
  EXPECT_EQ(byte_by_byte.result, whole.result);
  EXPECT_EQ(byte_by_byte.deltas, whole.deltas);
}

TEST(AiStreamDecoderTest, ADeltaLeavesOnlyWhenItsEventEnds) {
  AiStreamState state;
  std::vector<Json> sent;
  const ai::AiDeltaSink sink = [&](const Json& delta) { sent.push_back(delta); };
  // Cut inside "data", inside the JSON, and between CR and LF.
  for (const char* chunk :
       {"da", "ta: {\"choices\":[{\"delta\":{\"con", "tent\":\"Hi\"}}]}\r", "\n"}) {
    ASSERT_TRUE(ai::parse_ai_stream(state, chunk, AiProtocol::kOpenAi, sink).ok());
    EXPECT_TRUE(sent.empty()) << "after " << chunk;
  }
  ASSERT_TRUE(ai::parse_ai_stream(state, "\r\n", AiProtocol::kOpenAi, sink).ok());
  EXPECT_EQ(sent, std::vector<Json>{testing::delta("Hi")});
}

TEST(AiStreamDecoderTest, LinesEndOnlyAtLineFeeds) {
  // Carriage returns alone do not end lines: both events form one line,
  // whose payload is not one JSON value.
  const Decoded joined =
      decode({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\r\r", "data: [DONE]\r\r"});
  EXPECT_EQ(joined.result, "error: ai_response_invalid");
  EXPECT_TRUE(joined.deltas.empty());
  // The last line needs no line feed of its own.
  const Decoded last =
      decode({"data: {\"choices\":[{\"delta\":{\"content\":\"a\"},"
              "\"finish_reason\":\"stop\"}]}"});
  EXPECT_EQ(last.result, "a");
  EXPECT_EQ(last.deltas.size(), 1u);
}

TEST(AiStreamDecoderTest, BytesThatAreNotUtf8AreRefusedPerLine) {
  // A character split between chunks is put together first.
  const Decoded split = decode(
      {"data: {\"choices\":[{\"delta\":{\"content\":\"\xE4", "\xB8\xAD\"}}]}\n\ndata: [DONE]\n\n"});
  EXPECT_EQ(split.result, "\xE4\xB8\xAD");
  EXPECT_EQ(decode({": \xFF comment\n"}).result, "error: ai_response_invalid");
  EXPECT_EQ(decode({"data: \"\xED\xA0\x80\"\n\n"}).result, "error: ai_response_invalid");
}

TEST(AiStreamDecoderTest, TheUnterminatedTailIsBounded) {
  const std::string limit(ai::kMaxPendingBytes, 'x');
  AiStreamState state;
  const ai::AiDeltaSink ignore = [](const Json&) {};
  EXPECT_TRUE(ai::parse_ai_stream(state, ":" + limit.substr(1), AiProtocol::kOpenAi, ignore).ok());
  EXPECT_EQ(state.pending.size(), ai::kMaxPendingBytes);
  auto over = ai::parse_ai_stream(state, "x", AiProtocol::kOpenAi, ignore);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "ai_response_invalid");

  // A long line is fine when its line feed comes in the same chunk.
  const std::string long_line = ": " + std::string(2'000'000, 'y') + "\n";
  EXPECT_EQ(decode({long_line, "data: [DONE]\n\n"}).result, "error: ai_response_empty");
  // Arriving in many small pieces, it is refused once the tail passes the bound.
  std::vector<std::string> pieces(2100, std::string(1000, 'z'));
  pieces.front() = ":";
  EXPECT_EQ(decode(pieces).result, "error: ai_response_invalid");
}

TEST(AiStreamDecoderTest, AnsweredTextIsBounded) {
  AiStreamState state;
  state.max_text_bytes = 10;
  const ai::AiDeltaSink ignore = [](const Json&) {};
  const auto event = [](const char* text) {
    return std::string("data: {\"choices\":[{\"delta\":{\"content\":\"") + text + "\"}}]}\n\n";
  };
  EXPECT_TRUE(ai::parse_ai_stream(state, event("0123456789"), AiProtocol::kOpenAi, ignore).ok());
  auto over = ai::parse_ai_stream(state, event("!"), AiProtocol::kOpenAi, ignore);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "ai_response_invalid");
}

TEST(AiStreamDecoderTest, AnEndedStreamIsNotFlushedAgain) {
  // The provider's end marker arrives with the start of a line after it;
  // reading stops there, and that fragment is not parsed as a last line.
  const std::pair<AiProtocol, std::string> endings[] = {
      {AiProtocol::kOpenAi,
       "data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n\ndata: [DONE]\n\n"},
      {AiProtocol::kAnthropic,
       "data: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"ok\"}}\n\n"
       "data: {\"type\":\"message_stop\"}\n\n"},
      {AiProtocol::kGemini,
       "data: {\"candidates\":[{\"content\":{\"parts\":[{\"text\":\"ok\"}]},"
       "\"finishReason\":\"STOP\"}]}\n\n"},
  };
  for (const auto& [protocol, events] : endings) {
    const Decoded decoded = decode({events + "data: {\"trunc"}, protocol);
    EXPECT_EQ(decoded.result, "ok") << static_cast<int>(protocol);
  }
}

struct ErrorTextCase {
  const char* label;
  std::uint16_t status;
  std::string body;
  std::string expected;
};

TEST(AiHttpErrorTextTest, TakesTheProvidersMessageOrTheStartOfTheBody) {
  const std::string long_body(1000, 'e');
  const ErrorTextCase cases[] = {
      {"error.message", 401, R"({"error":{"message":"bad key","type":"auth"}})",
       "ai_http_401: bad key"},
      {"top-level message", 400, R"({"message":"  spaced  "})", "ai_http_400:   spaced  "},
      {"error.message not a string", 500, R"({"error":{"message":5},"message":"other"})",
       R"(ai_http_500: {"error":{"message":5},"message":"other"})"},
      {"empty message", 429, R"({"error":{"message":""}})", "ai_http_429: "},
      {"not JSON", 502, long_body, "ai_http_502: " + long_body.substr(0, 240)},
      {"empty body", 500, "", "ai_http_500: "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ai::ai_http_error_text(c.status, c.body), c.expected) << c.label;
  }
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "\xE4\xB8\xAD";
  EXPECT_EQ(ai::ai_http_error_text(503, wide), "ai_http_503: " + wide.substr(0, 240 * 3));
}

TEST(AiHttpErrorTextTest, RedactsEveryOccurrenceBeforeCutting) {
  const std::string key = "sk-secret-0123456789";
  EXPECT_EQ(
      ai::ai_redacted_http_error_text(
          401, R"({"error":{"message":"key sk-secret-0123456789 or sk-secret-0123456789"}})", key),
      "ai_http_401: key [redacted] or [redacted]");
  // The cut would fall inside the key: it is redacted first, so the cut
  // falls inside "[redacted]" instead.
  const std::string body = std::string(235, 'x') + key + " tail";
  EXPECT_EQ(ai::ai_redacted_http_error_text(401, body, key),
            "ai_http_401: " + std::string(235, 'x') + "[reda");
  // A key that happens to match the prefix is removed there too.
  EXPECT_EQ(ai::ai_redacted_http_error_text(401, "{}", "401"), "ai_http_[redacted]: {}");
  EXPECT_EQ(ai::ai_redacted_http_error_text(401, "aaaa", "aa"),
            "ai_http_401: [redacted][redacted]");
}

}  // namespace
}  // namespace vorlane
