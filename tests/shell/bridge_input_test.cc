// What the bridge does with input it cannot carry or read as sent: lone
// surrogate escapes, reader errors that would quote a whole message, the
// size limit of messages and replies, and window titles of megabytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/error_text.h"
#include "documents/documents_test_support.h"
#include "shell/logic/bridge_limits.h"
#include "shell/logic/bridge_message.h"
#include "shell/logic/window_title.h"
#include "support/fake_shell.h"

namespace vorlane::shell {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD
const std::string kEllipsis = "\xE2\x80\xA6";     // U+2026

TEST(BridgeSurrogates, LoneSurrogateEscapesReadAsReplacementCharacters) {
  struct Case {
    const char* label;
    std::string escaped;  // the text of a JSON string, between its quotes
    std::string decoded;
  };
  const std::vector<Case> cases = {
      {"lone high", R"(a\ud800b)", "a" + kReplacement + "b"},
      {"lone low", R"(a\uDC00b)", "a" + kReplacement + "b"},
      {"high at the end", R"(ab\udbff)", "ab" + kReplacement},
      {"two highs", R"(\ud800\ud83d\ude00)", kReplacement + "\xF0\x9F\x98\x80"},
      {"low before high", R"(\ude00\ud83d)", kReplacement + kReplacement},
      {"valid pair kept", R"(\ud83d\ude00)", "\xF0\x9F\x98\x80"},
      {"escaped backslash is text", R"(\\ud800)", "\\ud800"},
      {"other escapes untouched", R"(\n\"\u00e9)", "\n\"\xC3\xA9"},
  };
  for (const auto& c : cases) {
    auto message = parse_bridge_message(R"({"cmd":"x","args":{"text":")" + c.escaped + R"("}})");
    ASSERT_TRUE(message.ok()) << c.label << ": " << message.error();
    EXPECT_EQ(message->args["text"].get<std::string>(), c.decoded) << c.label;
  }
}

TEST(BridgeSurrogates, ADocumentWithALoneSurrogateIsSavedAndBackedUp) {
  testing::CommandHarness harness;
  const std::string path = harness.temp().file("cut emoji.md");
  const Json quoted_path = path;
  auto save = parse_bridge_message(
      R"({"cmd":"write_text_file","args":{"path":)" + quoted_path.dump() +
      R"(,"content":"# cut \ud83d here","encoding":{"name":"UTF-8","bom":false}}})");
  ASSERT_TRUE(save.ok()) << save.error();
  auto saved = harness.call(save->command, save->args);
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(testing::read_bytes(path), "# cut " + kReplacement + " here");

  auto backup = parse_bridge_message(
      R"({"cmd":"save_session_backup","args":{"snapshot":{"tabs":[{"content":"\udc00"}]}}})");
  ASSERT_TRUE(backup.ok()) << backup.error();
  auto backed_up = harness.call(backup->command, backup->args);
  ASSERT_TRUE(backed_up.ok()) << backed_up.error();
  auto loaded = harness.call("load_session_backup", Json::object());
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ((*loaded)["tabs"][0]["content"], kReplacement);
}

TEST(BridgeMessageErrors, ReaderErrorsHaveNoTagAndQuoteAtMostAHundredCharacters) {
  // A string with a raw control character the reader stops in, megabytes
  // long: the error names the place and the start of the token only.
  const std::string long_token(1 << 20, 'x');
  const std::vector<std::string> texts = {
      R"({"cmd":"write_file","args":{"content":")" + long_token + "\x01" + R"("}})",
      R"({"cmd":"write_file","args":{"content":")" + long_token,
      "{\"cmd\":tru",
  };
  for (const auto& text : texts) {
    auto message = parse_bridge_message(text);
    ASSERT_FALSE(message.ok());
    const std::string& error = message.error();
    EXPECT_EQ(error.rfind("invalid message: parse error at line 1, column ", 0), 0u) << error;
    EXPECT_EQ(error.find("json.exception"), std::string::npos) << error;
    EXPECT_LT(error.size(), 400u) << error;
  }
  auto cut = parse_bridge_message(texts[0]);
  EXPECT_NE(cut.error().find("last read: '\"" + std::string(99, 'x') + kEllipsis + "'"),
            std::string::npos)
      << cut.error();
}

TEST(BridgeLimits, TheMessageLimitHoldsTheLargestDocumentEscaped) {
  // A document of NUL characters at the size limit, escaped, still fits;
  // the limit stays below the longest JavaScript string.
  EXPECT_GE(kMaxBridgeMessageLength, 6 * kMaxDocumentBytes);
  EXPECT_LT(kMaxBridgeMessageLength, (std::size_t{1} << 31) - 1);

  EXPECT_EQ(bridge_message_limit(nullptr), kMaxBridgeMessageLength);
  EXPECT_EQ(bridge_message_limit("4096"), 4096u);
  for (const char* ignored : {"", "0", "-5", "12k", "99999999999999999999", " 10"})
    EXPECT_EQ(bridge_message_limit(ignored), kMaxBridgeMessageLength) << ignored;
  EXPECT_EQ(bridge_message_limit(std::to_string(kMaxBridgeMessageLength + 1).c_str()),
            kMaxBridgeMessageLength);

  EXPECT_EQ(message_too_large(5000, 4096),
            "invalid message: 5000 characters, more than the limit of 4096");
}

TEST(BridgeLimits, ARepliesTooLongForThePageBecomesAnError) {
  const std::size_t limit = 1000;
  // The reply's text counts, escapes included: 150 NULs are 900 characters.
  const std::string fits = encode_reply_within(Result<Json>(Json(std::string(150, '\0'))), limit);
  EXPECT_EQ(fits, encode_reply(Result<Json>(Json(std::string(150, '\0')))));
  EXPECT_LE(fits.size(), limit);

  const std::string refused =
      encode_reply_within(Result<Json>(Json(std::string(200, '\0'))), limit);
  const Json parsed = Json::parse(refused);
  ASSERT_TRUE(parsed.contains("err")) << refused;
  EXPECT_EQ(parsed["err"], "the reply is too large for the page (1209 bytes; the limit is 1000)");

  // Errors are held to the same limit.
  const std::string long_error =
      encode_reply_within(Result<Json>(make_error(std::string(2000, 'e'))), limit);
  EXPECT_LE(long_error.size(), limit);
  EXPECT_TRUE(Json::parse(long_error).contains("err"));
}

TEST(WindowTitle, LongTitlesAreCutAtACharacter) {
  EXPECT_EQ(native_window_title("notes.md - Vorlane"), "notes.md - Vorlane");
  const std::string exact(kMaxWindowTitleCharacters, 'a');
  EXPECT_EQ(native_window_title(exact), exact);
  // Three-byte characters: cut after the 1024th character, never inside one.
  std::string wide;
  for (std::size_t i = 0; i < 3 * kMaxWindowTitleCharacters; ++i) wide += "\xE4\xB8\xAD";
  const std::string cut = native_window_title(wide);
  EXPECT_EQ(cut, wide.substr(0, 3 * kMaxWindowTitleCharacters) + kEllipsis);
  EXPECT_EQ(native_window_title(std::string(50 << 20, 't')).size(),
            kMaxWindowTitleCharacters + kEllipsis.size());
}

}  // namespace
}  // namespace vorlane::shell
