// search_regex as the workspace search calls it: the name's first match,
// every match of every line, offsets in UTF-16 code units, and bounded
// replies.
#include <gtest/gtest.h>

#include <algorithm>

#include "search/regex_search.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;

Json match(int line, const std::string& text, int start, int end) {
  return Json{{"line", line}, {"lineText", text}, {"matchStart", start}, {"matchEnd", end}};
}

struct SearchCase {
  const char* label;
  std::string name;
  std::string text;
  std::string query;
  bool filename_only;
  Json expected;  // the reply's array
};

TEST(SearchRegexTest, AnswersTheMatchesOfNameAndLines) {
  const std::string smile = "\xF0\x9F\x98\x80";  // U+1F600, two UTF-16 units
  const SearchCase cases[] = {
      {"name only, first match", "eee", "e e e", "e", true, Json::array({match(1, "eee", 0, 1)})},
      {"name only, no match", "abc", "e", "e", true, Json::array()},
      {"each line on its own", "x", "ab\nab", "b", false,
       Json::array({match(1, "ab", 1, 2), match(2, "ab", 1, 2)})},
      {"name first, then text", "log", "foo", "o", false,
       Json::array({match(1, "log", 1, 2), match(1, "foo", 1, 2), match(1, "foo", 2, 3)})},
      {"carriage return stays in its line", "x", "a\r\nb", "a$", false, Json::array()},
      {"carriage return is matched and kept", "x", "a\r\nb", "\\r", false,
       Json::array({match(1, "a\r", 1, 2)})},
      {"final empty line", "x", "x\n", "^$", false, Json::array({match(2, "", 0, 0)})},
      {"empty text is one empty line", "x", "", "^$", false, Json::array({match(1, "", 0, 0)})},
      {"no empty match where a match ended", "", "baa", "a*", false,
       Json::array({match(1, "", 0, 0), match(1, "baa", 0, 0), match(1, "baa", 1, 3)})},
      {"empty query matches at every position", "ab", "xy", "", false,
       Json::array({match(1, "ab", 0, 0), match(1, "xy", 0, 0), match(1, "xy", 1, 1),
                    match(1, "xy", 2, 2)})},
      {"astral character counts two units", "x", smile + "a", "a", false,
       Json::array({match(1, smile + "a", 2, 3)})},
      {"astral match spans two units", "", "a" + smile, ".$", false,
       Json::array({match(1, "a" + smile, 1, 3)})},
      {"accented letters count one unit", "x", "h\xC3\xA9llo w\xC3\xB6rld", "w\\w+", false,
       Json::array({match(1, "h\xC3\xA9llo w\xC3\xB6rld", 6, 11)})},
      {"anchors hold for each line", "x", "ab\nab\ncab", "^a|b$", false,
       Json::array({match(1, "ab", 0, 1), match(1, "ab", 1, 2), match(2, "ab", 0, 1),
                    match(2, "ab", 1, 2), match(3, "cab", 2, 3)})},
      {"text anchors are line anchors", "x", "ab\nba", "\\Ab|a\\z", false,
       Json::array({match(2, "ba", 0, 1), match(2, "ba", 1, 2)})},
      {"no match spans a line feed", "x", "a\nb", "a\\nb|a\\sb", false, Json::array()},
      {"a line feed never matches", "x", "a\nb\n", "\\n", false, Json::array()},
      {"word boundary at line start", "x", "cat\ncat", "\\bcat", false,
       Json::array({match(1, "cat", 0, 3), match(2, "cat", 0, 3)})},
      {"only the matching lines, far apart", "x", "foo\nbar\nbaz\nfoo bar", "foo", false,
       Json::array({match(1, "foo", 0, 3), match(4, "foo bar", 0, 3)})},
      {"case-sensitive", "x", "Ab", "a", false, Json::array()},
      {"dot matches a carriage return", "", "\r", ".", false, Json::array({match(1, "\r", 0, 1)})},
      {"quoted literal", "x", "x^a$y\\d", "\\Q^a$\\E|\\Q\\d\\E", false,
       Json::array({match(1, "x^a$y\\d", 1, 4), match(1, "x^a$y\\d", 5, 7)})},
  };
  CommandHarness harness;
  for (const auto& c : cases) {
    auto reply = harness.call("search_regex", Json{{"name", c.name},
                                                   {"text", c.text},
                                                   {"query", c.query},
                                                   {"filenameOnly", c.filename_only}});
    ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
    EXPECT_EQ(*reply, c.expected) << c.label;
  }
}

TEST(SearchRegexTest, ShorthandClassesAreUnicodeAware) {
  struct Case {
    const char* query;
    std::string text;
    std::vector<std::pair<int, int>> spans;
  };
  const Case cases[] = {
      {"\\w+", "h\xC3\xA9llo \xE4\xB8\xAD\xE6\x96\x87_1", {{0, 5}, {6, 10}}},
      {"\\W", "\xC3\xA9-", {{1, 2}}},
      {"\\d+", "x\xD9\xA3\xD9\xA4y", {{1, 3}}},  // Arabic-Indic digits
      {"\\D",
       "\xD9\xA3"
       "a",
       {{1, 2}}},
      {"\\s",
       "a\xE3\x80\x80"
       "b\xC2\xA0",
       {{1, 2}, {3, 4}}},  // U+3000, U+00A0
      {"\\S+", "\xE3\x80\x80\xC3\xA9t\xC3\xA9", {{1, 4}}},
      {"[\\w-]+", "\xC3\xA9-x !", {{0, 3}}},  // hyphen after a shorthand
      {"[^\\W\\d]+",
       "\xC3\xA9"
       "1b",
       {{0, 1}, {2, 3}}},  // negated class of negations
      {"[^\\s]+",
       "a\xE3\x80\x80"
       "b",
       {{0, 1}, {2, 3}}},
      {"[[:digit:]]",
       "\xD9\xA3"
       "5",
       {{1, 2}}},  // POSIX classes stay ASCII
      {"(?i)\\w", "\xC3\x89", {{0, 1}}},
  };
  for (const auto& c : cases) {
    auto found = search::search_regex_body("", c.text, c.query, false);
    ASSERT_TRUE(found.ok()) << c.query;
    std::vector<std::pair<int, int>> spans;
    for (const auto& m : *found)
      spans.emplace_back(static_cast<int>(m.match_start), static_cast<int>(m.match_end));
    EXPECT_EQ(spans, c.spans) << c.query;
  }
}

TEST(SearchRegexTest, RefusedPatternsAnswerInvalidRegex) {
  CommandHarness harness;
  for (const std::string query :
       {"(", "[a", "a{2,1}", "\\", "a**", "a{1001}", "\\w{1000}" /* beyond the size limit */}) {
    auto reply =
        harness.call("search_regex",
                     Json{{"name", "a"}, {"text", "a"}, {"query", query}, {"filenameOnly", false}});
    ASSERT_FALSE(reply.ok()) << query;
    EXPECT_EQ(reply.error(), "invalid_regex") << query;
  }
}

TEST(SearchRegexTest, QueriesBeyondTheCompileBudgetAnswerInvalidRegex) {
  // A query of 70,000 characters over as many once held the main thread
  // for 40 seconds; past the engine's memory budget it is refused at once.
  std::string random_letters;
  std::uint32_t state = 7;
  for (int i = 0; i < 70'000; ++i) {
    state = state * 1103515245u + 12345u;
    random_letters += static_cast<char>('a' + (state >> 16) % 26);
  }
  std::string shorthands;
  for (int i = 0; i < 35'000; ++i) shorthands += "\\w";  // 468 MB once rewritten
  CommandHarness harness;
  for (const std::string& query : {random_letters, shorthands, "[" + shorthands + "]"}) {
    auto reply = harness.call(
        "search_regex",
        Json{{"name", "a"}, {"text", random_letters}, {"query", query}, {"filenameOnly", false}});
    ASSERT_FALSE(reply.ok()) << query.substr(0, 40);
    EXPECT_EQ(reply.error(), "invalid_regex") << query.substr(0, 40);
  }
  // Queries with dozens of Unicode classes stay within it.
  for (const std::string query :
       {"(?i)(\\w+\\s+){10}\\w+", "(?i)[a-z\xC3\xA9\xE4\xB8\xAD]+\\s+\\w{3,20}", "\\w{20}"}) {
    auto reply = harness.call(
        "search_regex",
        Json{
            {"name", "a"}, {"text", "some words here"}, {"query", query}, {"filenameOnly", false}});
    EXPECT_TRUE(reply.ok()) << query << ": " << reply.error();
  }
}

TEST(SearchRegexTest, RepliesAreBoundedToTheFirstMatches) {
  CommandHarness harness;
  // A one-line text of 2 MiB and "." would otherwise copy the line two
  // million times.
  const std::string line(2u << 20, 'a');
  auto reply = harness.call(
      "search_regex", Json{{"name", ""}, {"text", line}, {"query", "."}, {"filenameOnly", false}});
  ASSERT_TRUE(reply.ok());
  ASSERT_EQ(reply->size(), 8u);  // 16 MiB of line copies
  for (std::size_t i = 0; i < reply->size(); ++i) {
    EXPECT_EQ((*reply)[i]["matchStart"], i);
    EXPECT_EQ((*reply)[i]["lineText"].get_ref<const std::string&>().size(), line.size());
  }

  std::string many;
  for (int i = 0; i < 20000; ++i) many += "a\n";
  reply = harness.call(
      "search_regex", Json{{"name", "a"}, {"text", many}, {"query", "a"}, {"filenameOnly", false}});
  ASSERT_TRUE(reply.ok());
  ASSERT_EQ(reply->size(), 10000u);
  EXPECT_EQ(reply->front(), match(1, "a", 0, 1));  // the name's match comes first
  EXPECT_EQ(reply->back(), match(9999, "a", 0, 1));
}

TEST(SearchRegexTest, TheFirstMatchIsAnsweredWhateverItsLength) {
  search::SearchLimits limits;
  limits.max_line_text_bytes = 4;
  auto found = search::search_regex_body("", "long line", "l", false, limits);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().line_text, "long line");
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

// Texts past a few megabytes are searched in pieces on several threads;
// the answer must be that of one search from the start.
TEST(SearchRegexTest, LargeTextsGiveTheSameLinesAndOrder) {
  std::string text;
  std::vector<int> numbered, empty;
  for (int line = 1; text.size() < (12u << 20); ++line) {
    if (line % 977 == 0) {
      empty.push_back(line);
    } else {
      text += "L" + std::to_string(line);
      if (line % 10000 == 0) numbered.push_back(line);
    }
    text += '\n';
  }
  const int last_line = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  empty.push_back(last_line);  // the final empty line after the last feed

  auto found = search::search_regex_body("", text, "^L\\d*0000$", false);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), numbered.size());
  for (std::size_t i = 0; i < numbered.size(); ++i) {
    EXPECT_EQ(found->at(i).line, static_cast<std::uint32_t>(numbered[i]));
    EXPECT_EQ(found->at(i).line_text, "L" + std::to_string(numbered[i]));
  }

  found = search::search_regex_body("x", text, "^$", false);
  ASSERT_TRUE(found.ok());
  std::vector<int> lines;
  for (const auto& m : *found) lines.push_back(static_cast<int>(m.line));
  EXPECT_EQ(lines, empty);

  // The limits keep the first matches of the whole text.
  search::SearchLimits limits;
  limits.max_matches = 5;
  found = search::search_regex_body("", text, "0000$", false, limits);
  ASSERT_TRUE(found.ok());
  ASSERT_EQ(found->size(), 5u);
  EXPECT_EQ(found->back().line_text, "L50000");
}

}  // namespace
}  // namespace vorlane
