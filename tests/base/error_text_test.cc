// Error texts that quote input: values cut to 100 characters, the JSON
// reader's messages without their internal tag, and lone surrogate escapes
// rewritten before the reader sees them.
#include "base/error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "base/json_surrogates.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

const std::string kEllipsis = "\xE2\x80\xA6";

TEST(ErrorText, ClipsAtACharacterNeverInsideOne) {
  struct Case {
    const char* label;
    std::string text;
    std::size_t limit;
    std::string clipped;
  };
  const std::vector<Case> cases = {
      {"short", "abc", 5, "abc"},
      {"exactly the limit", "abcde", 5, "abcde"},
      {"one over", "abcdef", 5, "abcde" + kEllipsis},
      {"two-byte characters", "\xC3\xA9\xC3\xA9\xC3\xA9", 2, "\xC3\xA9\xC3\xA9" + kEllipsis},
      {"four-byte characters", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80", 1,
       "\xF0\x9F\x98\x80" + kEllipsis},
      {"stray bytes count one each", "\xFF\xFE\xFD", 2, "\xFF\xFE" + kEllipsis},
      {"a cut-off sequence counts byte by byte", "a\xE4\xB8", 2, "a\xE4" + kEllipsis},
      {"empty", "", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(clip_characters(c.text, c.limit), c.clipped) << c.label;
  EXPECT_EQ(clip_for_error(std::string(10'000'000, 'x')), std::string(100, 'x') + kEllipsis);
}

TEST(ErrorText, ReaderMessagesLoseTheirTagAndQuoteLittle) {
  auto reader_error = [](const std::string& text) -> std::string {
    try {
      const Json parsed = Json::parse(text);
      (void)parsed;
    } catch (const Json::exception& e) {
      return json_reader_error_text(e);
    }
    return "parsed";
  };
  EXPECT_EQ(reader_error("tru"),
            "parse error at line 1, column 4: syntax error while parsing value - invalid "
            "literal; last read: 'tru'");
  EXPECT_EQ(reader_error(R"({"a":1)"),
            "parse error at line 1, column 7: syntax error while parsing object - unexpected end "
            "of input; expected '}'");
  const std::string long_string = "\"" + std::string(5000, 'q') + "\x01\"";
  EXPECT_EQ(reader_error(long_string),
            "parse error at line 1, column 5002: syntax error while parsing value - invalid "
            "string: control character U+0001 (SOH) must be escaped to \\u0001; last read: '\"" +
                std::string(99, 'q') + kEllipsis + "'");
  // "expected" after the quoted token is kept.
  const std::string text = reader_error("[" + std::string(300, '1') + "x]");
  EXPECT_EQ(text.find("json.exception"), std::string::npos);
  EXPECT_LT(text.size(), 400u) << text;
}

TEST(JsonSurrogates, FindsAndRewritesOnlyLoneEscapes) {
  EXPECT_FALSE(has_lone_surrogate_escape(R"({"a":"\ud83d\ude00 \\ud800 \u0041"})"));
  EXPECT_TRUE(has_lone_surrogate_escape(R"({"a":"\ud83d"})"));
  EXPECT_FALSE(without_lone_surrogate_escapes(R"("plain")"));

  std::string text = R"(["\ud800","\uDFFF\uD83D\uDE00","\\\ud801x","\u12"])";
  const std::size_t length = text.size();
  replace_lone_surrogate_escapes(text);
  EXPECT_EQ(text, R"(["\uFFFD","\uFFFD\uD83D\uDE00","\\\uFFFDx","\u12"])");
  EXPECT_EQ(text.size(), length);
}

TEST(ArgumentErrors, QuoteAtMostAHundredCharactersOfAValue) {
  testing::CommandHarness harness;
  const std::string value = std::string(150, 'p') + "tail";
  auto reply = harness.call("watch_file", Json{{"paths", value}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(),
            "invalid args `paths` for command `watch_file`: invalid type: string \"" +
                std::string(100, 'p') + kEllipsis + "\", expected a sequence");

  // Escapes are counted after the cut: no error grows past a few hundred
  // characters, whatever it quotes.
  for (const Json& huge : {Json(std::string(20 << 20, '\n')), Json(std::string(20 << 20, 'z'))}) {
    auto refused = harness.call(
        "search_regex", Json{{"name", "n"}, {"text", "t"}, {"query", "q"}, {"filenameOnly", huge}});
    ASSERT_FALSE(refused.ok());
    EXPECT_LT(refused.error().size(), 700u);
  }

  auto unknown = harness.call(std::string(1 << 20, 'c'), Json::object());
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error(), "Command " + std::string(100, 'c') + kEllipsis + " not found");
}

}  // namespace
}  // namespace vorlane
