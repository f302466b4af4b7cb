// The shell's GTK-free rules: reading the page's messages, writing replies,
// where pages may go, what the opener and the schemes accept, dialog
// filters, and the dialog queue of automation runs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "shell/logic/bridge_message.h"
#include "shell/logic/dialog_queue.h"
#include "shell/logic/mime_types.h"
#include "shell/logic/url_rules.h"
#include "support/fake_shell.h"

namespace vorlane::shell {
namespace {

std::string nested_arrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

TEST(ShellBridgeMessage, ReadsCommandAndArguments) {
  auto message = parse_bridge_message(R"({"cmd":"list_dir","args":{"path":"/tmp"}})");
  ASSERT_TRUE(message.ok()) << message.error();
  EXPECT_EQ(message->command, "list_dir");
  EXPECT_EQ(message->args, Json::parse(R"({"path":"/tmp"})"));

  auto without_args = parse_bridge_message(R"({"cmd":"get_startup_file"})");
  ASSERT_TRUE(without_args.ok());
  EXPECT_EQ(without_args->args, Json::object());

  // Arguments that are no object reach the command as sent; decoding them
  // is the command's job and answers its own error.
  auto array_args = parse_bridge_message(R"({"cmd":"list_dir","args":[1]})");
  ASSERT_TRUE(array_args.ok());
  EXPECT_TRUE(array_args->args.is_array());
}

TEST(ShellBridgeMessage, LeadingCommandNameOnlyWhereTheBridgeWroteIt) {
  const struct {
    const char* text;
    std::optional<std::string_view> name;
  } cases[] = {
      {R"({"cmd":"save_session_backup","args":{"snapshot":null}})", "save_session_backup"},
      {R"({"cmd":"plugin:dialog|open","args":{}})", "plugin:dialog|open"},
      {R"({"cmd":"get_startup_file"})", std::nullopt},  // no arguments follow
      {R"({ "cmd":"list_dir","args":{}})", std::nullopt},
      {R"({"args":{},"cmd":"list_dir"})", std::nullopt},
      {R"({"cmd":"list\u005fdir","args":{}})", std::nullopt},
      {R"({"cmd":"","args":{}})", std::nullopt},
      {R"({"cmd":"list_dir)", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(leading_command_name(c.text), c.name) << c.text;
}

TEST(ShellBridgeMessage, AnswersAnErrorForEveryMalformedMessage) {
  struct Case {
    const char* name;
    std::string text;
    std::string error_start;
  };
  const std::vector<Case> cases = {
      {"empty text", "", "invalid message: parse error at line 1, column 1"},
      {"not JSON", "not json", "invalid message: parse error at line 1, column 2"},
      {"truncated", R"({"cmd":"x")", "invalid message: parse error at line 1, column 11"},
      {"array", "[1,2]", "invalid message: expected an object"},
      {"string", R"("text")", "invalid message: expected an object"},
      {"missing cmd", R"({"args":{}})", "invalid message: missing command name"},
      {"numeric cmd", R"({"cmd":5})", "invalid message: missing command name"},
      {"null cmd", R"({"cmd":null})", "invalid message: missing command name"},
      {"too deep", R"({"cmd":"list_dir","args":{"path":)" + nested_arrays(200) + "}}",
       "invalid message: nested deeper than 128 levels"},
      {"unbalanced opening brackets", std::string(100000, '{'),
       "invalid message: nested deeper than 128 levels"},
  };
  for (const auto& c : cases) {
    auto message = parse_bridge_message(c.text);
    ASSERT_FALSE(message.ok()) << c.name;
    EXPECT_EQ(message.error().rfind(c.error_start, 0), 0u) << c.name << ": " << message.error();
  }
}

TEST(ShellBridgeMessage, NestingLimitCountsOnlyStructure) {
  // 128 levels in all (the message object included) pass; 129 do not.
  const std::string at_limit =
      R"({"cmd":"x","args":)" + std::string(126, '[') + "{}" + std::string(126, ']') + "}";
  EXPECT_EQ(json_nesting_depth(at_limit, kMaxMessageDepth), 128u);
  EXPECT_TRUE(parse_bridge_message(at_limit).ok());
  const std::string over_limit =
      R"({"cmd":"x","args":)" + std::string(127, '[') + "{}" + std::string(127, ']') + "}";
  EXPECT_FALSE(parse_bridge_message(over_limit).ok());

  // Brackets and escaped quotes inside strings are text, not structure.
  const std::string in_strings =
      R"({"cmd":"x","args":{"text":")" + std::string(500, '[') + R"(\"]]]\\"}})";
  EXPECT_EQ(json_nesting_depth(in_strings, kMaxMessageDepth), 2u);
  auto message = parse_bridge_message(in_strings);
  ASSERT_TRUE(message.ok()) << message.error();
  EXPECT_EQ(message->args["text"].get<std::string>(), std::string(500, '[') + "\"]]]\\");
}

TEST(ShellBridgeMessage, EncodesRepliesAndScriptLiterals) {
  EXPECT_EQ(encode_reply(Result<Json>(Json("a\"b"))), R"({"ok":"a\"b"})");
  EXPECT_EQ(encode_reply(Result<Json>(Json(nullptr))), R"({"ok":null})");
  EXPECT_EQ(encode_reply(Result<Json>(make_error("file_not_found"))),
            R"({"err":"file_not_found"})");
  // Bytes that are no UTF-8 (a file name read raw) are replaced, not fatal.
  const std::string reply = encode_reply(Result<Json>(Json(std::string("a\xff"))));
  EXPECT_EQ(reply, "{\"ok\":\"a\xEF\xBF\xBD\"}");

  EXPECT_EQ(to_script_literal(Json("line\xE2\x80\xA8sep\xE2\x80\xA9")), R"("line\u2028sep\u2029")");
  EXPECT_EQ(to_script_literal(Json::parse(R"({"width":3,"height":4})")),
            R"({"width":3,"height":4})");
}

TEST(ShellUrlRules, NavigationStaysOnTheProgramsPages) {
  const std::optional<std::string> none;
  const std::optional<std::string> export_page = std::string("file:///tmp/vorlane-export-1.html");
  struct Case {
    const char* uri;
    const std::optional<std::string>& extra;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"vorlane://localhost/index.html", none, true},
      {"vorlane://localhost/index.html?visual-preview=1", none, true},
      {"vorlane://localhost", none, true},
      {"about:blank", none, false},
      {"about:srcdoc", none, false},
      {"about:blank", export_page, false},
      {"vorlane://localhostevil/index.html", none, false},
      {"vorlane://other/index.html", none, false},
      {"https://example.com/", none, false},
      {"file:///etc/passwd", none, false},
      {"data:text/html,hi", none, false},
      {"javascript:alert(1)", none, false},
      {"file:///tmp/vorlane-export-1.html", none, false},
      {"file:///tmp/vorlane-export-1.html", export_page, true},
      {"file:///tmp/other.html", export_page, false},
  };
  for (const auto& c : cases) EXPECT_EQ(navigation_allowed(c.uri, c.extra), c.allowed) << c.uri;
}

TEST(ShellUrlRules, OpenerTakesOnlyItsFourSchemesInAnyCase) {
  // The address handed to the desktop, or nullptr when the opener refuses.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"https://example.com/a?b", "https://example.com/a?b"},
      {"http://example.com", "http://example.com"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"tel:+123", "tel:+123"},
      {"HTTPS://EXAMPLE.COM", "https://EXAMPLE.COM"},
      {"Http://Example.com/Path", "http://Example.com/Path"},
      {"MailTo:Someone@example.com", "mailto:Someone@example.com"},
      {"TEL:+123", "tel:+123"},
      {"file:///etc/passwd", nullptr},
      {"FILE:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"JavaScript:alert(1)", nullptr},
      {"ftp://example.com", nullptr},
      {"https:/example.com", nullptr},
      {"HTTPS", nullptr},
      {"", nullptr},
      {" https://example.com", nullptr},
  };
  for (const auto& [url, expected] : cases) {
    const std::optional<std::string> address = opener_address(url);
    if (expected == nullptr)
      EXPECT_FALSE(address.has_value()) << url;
    else
      EXPECT_EQ(address.value_or("<refused>"), expected) << url;
  }
  EXPECT_EQ(opener_url_refused("file:///x"), "Not allowed to open url file:///x");
}

TEST(ShellUrlRules, SchemePathsNameFilesOrFail) {
  struct Case {
    const char* path;
    const char* page;   // expected page_asset_path, nullptr for an error
    const char* asset;  // expected asset_file_path, nullptr for an error
  };
  const std::vector<Case> cases = {
      {"/index.html", "index.html", nullptr},
      {"/", "index.html", nullptr},
      {"", "index.html", nullptr},
      {"/assets/index-abc.js", "assets/index-abc.js", nullptr},
      {"/a%20b.css", "a b.css", nullptr},
      {"/../etc/passwd", nullptr, nullptr},
      {"/%2E%2E/secret", nullptr, nullptr},
      {"/%00", nullptr, nullptr},
      {"/%zz", nullptr, nullptr},
      {"/%2Fhome%2Fme%2Fimg%20dir%2Fa%25b.png", "/home/me/img dir/a%b.png",
       "/home/me/img dir/a%b.png"},
      {"//home/me/a.png", "/home/me/a.png", "/home/me/a.png"},
      {"/relative.png", "relative.png", nullptr},
  };
  for (const auto& c : cases) {
    auto page = page_asset_path(c.path);
    EXPECT_EQ(page.ok(), c.page != nullptr) << c.path;
    if (page.ok() && c.page != nullptr) {
      EXPECT_EQ(*page, c.page) << c.path;
    }
    auto asset = asset_file_path(c.path);
    EXPECT_EQ(asset.ok(), c.asset != nullptr) << c.path;
    if (asset.ok() && c.asset != nullptr) {
      EXPECT_EQ(*asset, c.asset) << c.path;
    }
  }
}

TEST(ShellUrlRules, FilterPatternsIgnoreLetterCase) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"md", "*.[mM][dD]"},
      {"markdown", "*.[mM][aA][rR][kK][dD][oO][wW][nN]"},
      {"MP4", "*.[mM][pP]4"},
      {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
      {"*", "*"},
      {"", "*"},
      {"a?", "*.[aA][?]"},
  };
  for (const auto& [extension, pattern] : cases)
    EXPECT_EQ(case_insensitive_pattern(extension), pattern) << extension;
}

TEST(ShellMimeTypes, ChosenByExtension) {
  EXPECT_EQ(mime_type_for("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(mime_type_for("assets/index-abc.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(mime_type_for("assets/KaTeX_Main.woff2"), "font/woff2");
  EXPECT_EQ(mime_type_for("icon-32.png"), "image/png");
  EXPECT_EQ(mime_type_for("assets.v2/noextension"), "application/octet-stream");

  EXPECT_EQ(image_mime_type_for("/home/me/Photo.JPEG"), "image/jpeg");
  EXPECT_EQ(image_mime_type_for("/home/me/d.svg"), "image/svg+xml");
  EXPECT_EQ(image_mime_type_for("/home/me/notes.md"), "");
  EXPECT_EQ(image_mime_type_for("/home/me.png/file"), "");
  EXPECT_EQ(image_mime_type_for("/home/me/.png"), "image/png");
}

TEST(ShellDialogQueue, AnswersInOrderAndRecordsEachDialog) {
  testing::TempDir temp;
  const std::string queue_path = temp.file("queue");
  {
    std::ofstream queue(queue_path);
    queue << "\"/home/me/a.md\"\n\n[\"/x\",\"/y\"]\r\nnull\nnot json\n";
  }
  DialogQueue queue(queue_path);
  const Json options = Json::parse(R"({"multiple":true})");

  auto first = queue.next("save", Json::object());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, Json("/home/me/a.md"));
  auto second = queue.next("open", options);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(*second, Json::parse(R"(["/x","/y"])"));
  auto third = queue.next("open", Json::object());
  ASSERT_TRUE(third.ok());
  EXPECT_TRUE(third->is_null());
  auto bad = queue.next("message", Json::object());
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().rfind("dialog queue line 5 is not JSON: ", 0), 0u) << bad.error();
  auto empty = queue.next("open", Json::object());
  ASSERT_FALSE(empty.ok());
  EXPECT_EQ(empty.error(), "dialog queue is empty");

  // Answers appended while the program runs are found by the next dialog.
  std::ofstream(queue_path, std::ios::app) << "\"late\"\n";
  auto late = queue.next("save", Json::object());
  ASSERT_TRUE(late.ok());
  EXPECT_EQ(*late, Json("late"));

  std::ifstream log(queue_path + ".log");
  std::vector<Json> entries;
  for (std::string line; std::getline(log, line);) entries.push_back(Json::parse(line));
  ASSERT_EQ(entries.size(), 6u);
  EXPECT_EQ(entries[0], Json::parse(R"({"kind":"save","options":{}})"));
  EXPECT_EQ(entries[1], Json::parse(R"({"kind":"open","options":{"multiple":true}})"));
  EXPECT_EQ(entries[3]["kind"], "message");
}

}  // namespace
}  // namespace vorlane::shell
