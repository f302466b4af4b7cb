#include "app/startup_file.h"

#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;

struct DetectCase {
  std::vector<std::string> arguments;
  std::optional<std::string> expected;
};

TEST(DetectStartupFileTest, PicksTheFirstQualifyingArgument) {
  const DetectCase cases[] = {
      {{"vorlane"}, std::nullopt},
      {{}, std::nullopt},
      {{"vorlane", "NOTES.MD"}, "NOTES.MD"},
      {{"vorlane", ".md"}, ".md"},
      {{"vorlane", "md"}, std::nullopt},
      {{"vorlane", "a.markdown.bak"}, std::nullopt},
      {{"vorlane", "a.text"}, std::nullopt},
      {{"program.md", "other"}, std::nullopt},
      {{"vorlane", "", "x.txt", "y.md"}, "x.txt"},
      {{"vorlane", "--flag=a.markdown"}, "--flag=a.markdown"},
      {{"vorlane", "Ä.MD"}, "Ä.MD"},
  };
  for (const auto& c : cases) {
    std::string label;
    for (const auto& a : c.arguments) label += "[" + a + "]";
    EXPECT_EQ(detect_startup_file(c.arguments), c.expected) << label;
  }
}

TEST(StartupFileTest, PathsAreMadeAbsoluteAgainstTheLaunchDirectoryAndFolded) {
  const struct {
    const char* path;
    const char* working_directory;
    const char* expected;
  } cases[] = {
      {"notes/a.md", "/home/u", "/home/u/notes/a.md"},
      {"./a.md", "/home/u/", "/home/u/a.md"},
      {"/abs/a.md", "/home/u", "/abs/a.md"},
      // A file already open in a tab, named from a sub-folder.
      {"../a.md", "/home/u/sub", "/home/u/a.md"},
      {"x/./y/../../a.md", "/home/u", "/home/u/a.md"},
      {"/abs//sub/../a.md", "/home/u", "/abs/a.md"},
      {"../../../a.md", "/home", "/a.md"},
      {"a.md", "", "a.md"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(absolute_against(c.path, c.working_directory), c.expected) << c.path;
  EXPECT_EQ(startup_file_of_launch({"vorlane", "a.md"}, "/w"), "/w/a.md");
}

TEST(StartupFileTest, FirstCallTakesThePathLaterCallsGetNull) {
  CommandHarness harness;
  harness.state().startup_file.value.pending_path = "/docs/a.md";
  auto first = harness.call("get_startup_file", Json::object());
  ASSERT_TRUE(first.ok());
  EXPECT_EQ(*first, Json("/docs/a.md"));
  auto second = harness.call("get_startup_file", Json::object());
  ASSERT_TRUE(second.ok());
  EXPECT_TRUE(second->is_null());
}

TEST(StartupFileTest, SecondLaunchBeforeThePageAskedReplacesThePendingFile) {
  CommandHarness harness;
  harness.state().startup_file.value.pending_path = "/docs/first.md";
  on_second_instance(harness.state(), harness.shell(), {"vorlane", "b.md"}, "/work");
  EXPECT_TRUE(harness.shell().events().empty());
  EXPECT_EQ(harness.shell().raise_count(), 1);
  auto reply = harness.call("get_startup_file", Json::object());
  EXPECT_EQ(*reply, Json("/work/b.md"));
}

TEST(StartupFileTest, SecondLaunchAfterThePageAskedSendsOneOpenFile) {
  CommandHarness harness;
  (void)harness.call("get_startup_file", Json::object());
  on_second_instance(harness.state(), harness.shell(), {"vorlane", "sub/c.md"}, "/work");
  auto events = harness.shell().events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, "open-file");
  EXPECT_EQ(events[0].payload, Json("/work/sub/c.md"));
  EXPECT_TRUE(harness.call("get_startup_file", Json::object())->is_null());
}

TEST(StartupFileTest, SecondLaunchWithoutAFileOnlyRaisesTheWindow) {
  CommandHarness harness;
  (void)harness.call("get_startup_file", Json::object());
  on_second_instance(harness.state(), harness.shell(), {"vorlane", "--help"}, "/work");
  EXPECT_TRUE(harness.shell().events().empty());
  EXPECT_EQ(harness.shell().raise_count(), 1);
}

}  // namespace
}  // namespace vorlane
