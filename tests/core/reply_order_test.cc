// Reply records reach the page with their members in the documented order:
// each record type once, called with the JSON the page sends and written
// as the exact text the shell hands to the page.
#include <gtest/gtest.h>

#include <fstream>

#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"
#include "shell/logic/bridge_message.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;
using testing::TempDir;

// A JSON string literal for `text`, as it appears inside a reply.
std::string quoted(const std::string& text) { return Json(text).dump(); }

TEST(ReplyOrderTest, TextFileContentListsContentEncodingIdentity) {
  CommandHarness harness;
  TempDir dir;
  const std::string path = dir.file("notes.md");
  std::ofstream(path) << "hi";

  auto reply = harness.call_text("read_text_file", R"({"path":)" + quoted(path) + "}");
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_TRUE((*reply)["fileIdentity"].is_string());
  const std::string identity = (*reply)["fileIdentity"];
  EXPECT_EQ(shell::encode_reply(reply),
            R"({"ok":{"content":"hi","encoding":{"name":"UTF-8","bom":false},"fileIdentity":)" +
                quoted(identity) + "}}");
}

TEST(ReplyOrderTest, DirEntryListsNamePathIsDir) {
  CommandHarness harness;
  TempDir dir;
  std::ofstream(dir.file("a.md")) << "a";

  auto reply = harness.call_text("list_dir", R"({"path":)" + quoted(dir.path().string()) + "}");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(shell::encode_reply(reply), R"({"ok":[{"name":"a.md","path":)" +
                                            quoted(dir.file("a.md")) + R"(,"is_dir":false}]})");
}

TEST(ReplyOrderTest, SearchMatchListsLineLineTextMatchStartMatchEnd) {
  CommandHarness harness;
  auto reply = harness.call_text(
      "search_regex", R"({"name":"notes.md","text":"a cat","query":"cat","filenameOnly":false})");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(shell::encode_reply(reply),
            R"({"ok":[{"line":1,"lineText":"a cat","matchStart":2,"matchEnd":5}]})");
}

TEST(ReplyOrderTest, AiDeltaListsTextThenReasoning) {
  // The provider sends the reasoning first; the delta still starts with
  // the text.
  const std::string event =
      R"(data: {"choices":[{"delta":{"reasoning_content":"why","content":"ok"}}]})"
      "\n\n";
  testing::FakeProvider provider([&](const testing::RecordedRequest&, std::size_t) {
    return testing::stream_reply({event, "data: [DONE]\n\n"});
  });
  CommandHarness harness;
  auto reply = harness.call("generate_ai_text",
                            testing::generate_args(testing::generate_request(provider.url())));
  ASSERT_TRUE(reply.ok()) << reply.error();

  const auto deltas = testing::deltas(harness);
  ASSERT_EQ(deltas.size(), 1u);
  EXPECT_EQ(shell::to_script_literal(deltas[0]), R"({"text":"ok","reasoning":"why"})");
}

}  // namespace
}  // namespace vorlane
