// The per-load page token that tells the window's own page from the other
// frames that can reach the script message handler.
#include "shell/logic/page_token.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace vorlane::shell {
namespace {

const std::string kCommand = R"({"cmd":"read_file","args":{}})";

TEST(ShellPageToken, TokensAreFreshHexOfFixedLength) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string token = new_page_token();
    ASSERT_EQ(token.size(), kPageTokenLength);
    EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(ShellPageToken, OnlyTheCurrentPagesTokenOpensAMessage) {
  PageTokens tokens;
  // Before any load nothing is accepted, an empty token least of all.
  EXPECT_FALSE(tokens.message_body(kCommand));
  EXPECT_FALSE(tokens.message_body(""));

  const std::string first = tokens.begin_load();
  tokens.commit();
  auto body = tokens.message_body(first + kCommand);
  ASSERT_TRUE(body);
  EXPECT_EQ(*body, kCommand);

  struct Case {
    const char* name;
    std::string message;
  };
  std::string one_digit_off = first;
  one_digit_off.back() = one_digit_off.back() == '0' ? '1' : '0';
  const std::vector<Case> refused = {
      {"no token", kCommand},
      {"empty", ""},
      {"token cut short", first.substr(0, 31)},
      {"one digit off", one_digit_off + kCommand},
      {"another page's token", new_page_token() + kCommand},
      {"token after the text", kCommand + first},
  };
  for (const auto& c : refused) EXPECT_FALSE(tokens.message_body(c.message)) << c.name;
}

TEST(ShellPageToken, ALoadVoidsThePreviousPagesTokenOnceItCommits) {
  PageTokens tokens;
  const std::string first = tokens.begin_load();
  tokens.commit();

  // While the next document loads, the page on screen still works.
  const std::string second = tokens.begin_load();
  EXPECT_NE(first, second);
  EXPECT_TRUE(tokens.message_body(first + kCommand));
  EXPECT_TRUE(tokens.message_body(second + kCommand));

  tokens.commit();
  EXPECT_FALSE(tokens.message_body(first + kCommand));
  EXPECT_TRUE(tokens.message_body(second + kCommand));

  // A load that never commits leaves the page on screen as it was.
  const std::string abandoned = tokens.begin_load();
  const std::string third = tokens.begin_load();
  EXPECT_FALSE(tokens.message_body(abandoned + kCommand));
  EXPECT_TRUE(tokens.message_body(second + kCommand));
  tokens.commit();
  EXPECT_FALSE(tokens.message_body(second + kCommand));
  EXPECT_TRUE(tokens.message_body(third + kCommand));
}

}  // namespace
}  // namespace vorlane::shell
