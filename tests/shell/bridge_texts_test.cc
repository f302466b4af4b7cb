// The long strings of a page's calls and replies, carried in pieces: the
// messages as the bridge writes them, the texts joined back byte for byte,
// the replies cut on whole characters, and the limits and refusals.
#include "shell/logic/bridge_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "shell/logic/bridge_limits.h"

namespace vorlane::shell {
namespace {

std::string marker(std::uint64_t id) { return std::string(kTextMarker) + std::to_string(id); }

// Sends `text` as the bridge would, in pieces of `pieces` (already cut).
Status send(PageTexts& texts, std::uint64_t id, const std::vector<std::string>& pieces,
            std::size_t limit = kMaxBridgeMessageLength) {
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    TextPiece piece{id, i, i + 1 == pieces.size(), {}};
    std::string body = pieces[i];
    replace_lone_surrogates(body);
    const std::size_t units = utf16_length(body);
    if (Status added = texts.add_piece(piece, std::move(body), units, limit); !added) return added;
  }
  return ok_status();
}

TEST(BridgeTexts, ReadsPieceAndTakeMessagesAsTheBridgeWritesThem) {
  const auto piece = parse_text_piece("text-piece 7 2 last\nab\r\ncd\n");
  ASSERT_TRUE(piece);
  EXPECT_EQ(piece->id, 7u);
  EXPECT_EQ(piece->index, 2u);
  EXPECT_TRUE(piece->last);
  EXPECT_EQ(piece->body, "ab\r\ncd\n");
  EXPECT_FALSE(parse_text_piece("text-piece 7 0 more\n")->last);

  const auto take = parse_text_take("text-take 3 11");
  ASSERT_TRUE(take);
  EXPECT_EQ(take->id, 3u);
  EXPECT_EQ(take->index, 11u);

  for (const char* other :
       {"{\"cmd\":\"x\"}", "text-piece 7 2 done\nab", "text-piece 7 2 last",
        "text-piece x 2 last\n", "text-take 3", "text-take 3 4 5", "text-take 3 -1"}) {
    EXPECT_FALSE(parse_text_piece(other)) << other;
    EXPECT_FALSE(parse_text_take(other)) << other;
  }
}

TEST(BridgeTexts, JoinsPiecesByteForByteInPlaceOfTheirMarkers) {
  // Edges between CR and LF, inside Chinese text and beside a character
  // beyond U+FFFF (the bridge never parts a surrogate pair).
  const std::vector<std::string> pieces = {"line one\r", "\n中文", "😀\r\n", "tail"};
  PageTexts texts;
  ASSERT_TRUE(send(texts, 4, pieces));
  ASSERT_TRUE(send(texts, 5, {"second"}));
  Json args = {{"path", "/tmp/a"},
               {"content", marker(4)},
               {"list", {marker(5), "short"}},
               {"plain", "\u0001vorlane-text:4"}};
  ASSERT_TRUE(texts.put_texts_into(args, 60, kMaxBridgeMessageLength));
  EXPECT_EQ(args["content"], "line one\r\n中文😀\r\ntail");
  EXPECT_EQ(args["list"][0], "second");
  EXPECT_EQ(args["list"][1], "short");
  EXPECT_EQ(args["plain"], "\u0001vorlane-text:4");

  // A text is taken once.
  Json again = {{"content", marker(4)}};
  const Status taken = texts.put_texts_into(again, 10, kMaxBridgeMessageLength);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(), "invalid message: text 4 was not sent");
}

TEST(BridgeTexts, LoneSurrogatesReadAsReplacementCharacters) {
  // The script engine writes a lone surrogate as its three-byte form.
  const struct {
    std::string engine;
    std::string expected;
  } cases[] = {
      {"a\xED\xA0\x80z", "a\xEF\xBF\xBDz"},       {"\xED\xBF\xBF", "\xEF\xBF\xBD"},
      {"\xED\x9F\xBF", "\xED\x9F\xBF"},            // U+D7FF is a character
      {"x\xED\xA0", "x\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut: as lossy_utf8
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& c : cases) {
    std::string text = c.engine;
    replace_lone_surrogates(text);
    EXPECT_EQ(text, c.expected);
    EXPECT_TRUE(is_valid_utf8(text));
  }
}

TEST(BridgeTexts, RefusesPiecesOutOfOrderUnsentTextsAndCallsOverTheLimit) {
  PageTexts texts;
  Status skipped = texts.add_piece({1, 1, true, {}}, "late", 4, 100);
  ASSERT_FALSE(skipped);
  EXPECT_EQ(skipped.error(), "invalid message: piece 1 of text 1 is out of order");

  // One text past the limit is refused as it arrives and dropped.
  ASSERT_TRUE(texts.add_piece({2, 0, false, {}}, std::string(60, 'a'), 60, 100));
  Status over = texts.add_piece({2, 1, false, {}}, std::string(60, 'a'), 60, 100);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), message_too_large(120, 100));

  // The call's own message and its texts count together.
  ASSERT_TRUE(send(texts, 3, {std::string(50, 'b'), std::string(40, 'b')}, 100));
  Json args = {{"content", marker(3)}};
  Status call = texts.put_texts_into(args, 20, 100);
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), message_too_large(110, 100));

  // A half-sent text is no text yet.
  ASSERT_TRUE(texts.add_piece({6, 0, false, {}}, "half", 4, 100));
  Json half = {{"content", marker(6)}};
  EXPECT_EQ(texts.put_texts_into(half, 20, 100).error(), "invalid message: text 6 was not sent");
}

TEST(BridgeTexts, HandsOutLongReplyStringsInPiecesCutOnWholeCharacters) {
  PageTexts texts;
  // 4-byte pieces: the emoji and the Chinese characters may not be cut.
  const std::string long_text = "ab😀c中文\r\nxyz";
  Json reply = {{"content", long_text},
                {"short", "abcd"},
                {"lookalike", marker(99)},
                {"nested", {long_text}}};
  std::size_t moved = 0;
  const auto listed = texts.take_texts_out(reply, 4, texts.page(), moved);
  ASSERT_TRUE(listed);
  ASSERT_EQ(listed->size(), 3u);
  EXPECT_EQ(moved, 2 * long_text.size() + marker(99).size());
  EXPECT_EQ(reply["short"], "abcd");

  for (const Json& entry : *listed) {
    const auto id = entry[0].get<std::uint64_t>();
    const auto count = entry[1].get<std::uint64_t>();
    std::string joined;
    for (std::uint64_t i = 0; i < count; ++i) {
      Result<std::string> piece = texts.reply_piece(id, i);
      ASSERT_TRUE(piece) << piece.error();
      EXPECT_TRUE(is_valid_utf8(*piece)) << *piece;
      joined += *piece;
    }
    EXPECT_TRUE(joined == long_text || joined == marker(99)) << joined;
    // Forgotten after its last piece.
    EXPECT_EQ(texts.reply_piece(id, 0).error(), "no reply text " + std::to_string(id));
  }
  EXPECT_EQ(reply["content"], marker(listed->at(0)[0].get<std::uint64_t>()));
}

TEST(BridgeTexts, APageThatChangedTakesNothingOfThePageBefore) {
  PageTexts texts;
  const std::uint64_t before = texts.page();
  ASSERT_TRUE(texts.add_piece({1, 0, true, {}}, "sent", 4, 100));
  Json reply = {{"content", std::string(10, 'x')}};
  std::size_t moved = 0;
  ASSERT_TRUE(texts.take_texts_out(reply, 4, before, moved));
  texts.clear();

  Json args = {{"content", marker(1)}};
  EXPECT_FALSE(texts.put_texts_into(args, 10, 100));
  EXPECT_FALSE(texts.reply_piece(1, 0));
  Json late = {{"content", std::string(10, 'y')}};
  EXPECT_FALSE(texts.take_texts_out(late, 4, before, moved));
}

TEST(BridgeTexts, CountsUtf16UnitsAsThePageDoes) {
  EXPECT_EQ(utf16_length(""), 0u);
  EXPECT_EQ(utf16_length("ab\r\n"), 4u);
  EXPECT_EQ(utf16_length("中文"), 2u);
  EXPECT_EQ(utf16_length("😀"), 2u);
}

TEST(BridgeTexts, PieceLengthOverrideOnlyShortens) {
  EXPECT_EQ(bridge_piece_length(nullptr), kBridgePieceLength);
  EXPECT_EQ(bridge_piece_length("16"), 16u);
  for (const char* ignored : {"", "1", "0", "-4", "abc", "16x", "99999999999"})
    EXPECT_EQ(bridge_piece_length(ignored), kBridgePieceLength) << ignored;
}

}  // namespace
}  // namespace vorlane::shell
