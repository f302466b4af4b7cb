// A page written piece by piece through the dispatcher, as the export
// sends it: open_export_file, append_export_file for each piece,
// finish_export_file to put it in place or throw it away. Real files in a
// temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_shell.h"
#include "support/file_contents.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

using testing::mode_of;
using testing::names_in;
using testing::slurp;
using testing::spit;

class PageFileTest : public ::testing::Test {
 protected:
  // Opens a page for `path`; fails the test when the back end refuses.
  std::string open(const std::string& path) {
    auto opened = harness.call("open_export_file", {{"path", path}});
    EXPECT_TRUE(opened.ok()) << opened.error();
    return opened.ok() ? opened->get<std::string>() : std::string();
  }
  Reply append(const std::string& file, const std::string& text) {
    return harness.call("append_export_file", {{"file", file}, {"text", text}});
  }
  Reply finish(const std::string& file, bool keep) {
    return harness.call("finish_export_file", {{"file", file}, {"keep", keep}});
  }

  testing::CommandHarness harness;
};

TEST_F(PageFileTest, PiecesGoToATemporaryFileThatReplacesTheOldPageOnlyAtTheEnd) {
  const std::string path = harness.temp().file("out/page.html");
  fs::create_directories(harness.temp().file("out"));
  spit(path, "old page");
  ::chmod(path.c_str(), 0640);

  const std::string file = open(path);
  const std::vector<std::string> pieces = {"<!DOCTYPE html>\n<body>\n",
                                           "<p>\xE4\xB8\xAD\xE6\x96\x87</p>", "\n<p>two</p>", "",
                                           "\n</body>\n</html>"};
  for (const std::string& piece : pieces) {
    ASSERT_TRUE(append(file, piece).ok());
    // The old page stays whole while the new one is written beside it.
    EXPECT_EQ(slurp(path), "old page");
    EXPECT_EQ(names_in(harness.temp().file("out")).size(), 2u);
  }
  ASSERT_TRUE(finish(file, true).ok());
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  EXPECT_EQ(slurp(path), whole);
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(names_in(harness.temp().file("out")), std::vector<std::string>{"page.html"});
}

TEST_F(PageFileTest, ANewPageGetsItsFoldersAndTwoPagesAtOnceStayApart) {
  const std::string first_path = harness.temp().file("a/b/first.html");
  const std::string second_path = harness.temp().file("a/b/second.html");
  const std::string first = open(first_path);
  const std::string second = open(second_path);
  ASSERT_NE(first, second);
  ASSERT_TRUE(append(first, "one ").ok());
  ASSERT_TRUE(append(second, "two ").ok());
  ASSERT_TRUE(append(first, "1").ok());
  ASSERT_TRUE(append(second, "2").ok());
  ASSERT_TRUE(finish(second, true).ok());
  ASSERT_TRUE(finish(first, true).ok());
  EXPECT_EQ(slurp(first_path), "one 1");
  EXPECT_EQ(slurp(second_path), "two 2");
}

TEST_F(PageFileTest, AnAbandonedPageLeavesTheOldFileAndNothingElse) {
  const fs::path out = harness.temp().file("out");
  fs::create_directories(out);
  const std::string path = (out / "page.html").string();
  spit(path, "old page");
  const std::string file = open(path);
  ASSERT_TRUE(append(file, "half a page").ok());
  ASSERT_TRUE(finish(file, false).ok());
  EXPECT_EQ(slurp(path), "old page");
  EXPECT_EQ(names_in(out), std::vector<std::string>{"page.html"});

  // Without an old file there is nothing at all afterwards.
  const std::string fresh = open((out / "new.html").string());
  ASSERT_TRUE(append(fresh, "x").ok());
  ASSERT_TRUE(finish(fresh, false).ok());
  EXPECT_EQ(names_in(out), std::vector<std::string>{"page.html"});
}

TEST_F(PageFileTest, AFailedFinishRemovesTheTemporaryFileAndKeepsWhatIsAtTheDestination) {
  // The destination became a folder holding a file: the rename fails.
  const fs::path out = harness.temp().file("out");
  fs::create_directories(out);
  const std::string path = (out / "page.html").string();
  const std::string file = open(path);
  ASSERT_TRUE(append(file, "page").ok());
  fs::create_directories(path);
  spit(path + "/inside", "kept");
  auto over_folder = finish(file, true);
  ASSERT_FALSE(over_folder.ok());
  EXPECT_EQ(slurp(path + "/inside"), "kept");
  EXPECT_EQ(names_in(out), std::vector<std::string>{"page.html"});

  // A FIFO that appeared at the destination meanwhile is never replaced.
  const std::string fifo = (out / "fifo.html").string();
  const std::string to_fifo = open(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto over_fifo = finish(to_fifo, true);
  ASSERT_FALSE(over_fifo.ok());
  EXPECT_EQ(over_fifo.error(), "not_a_regular_file");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"fifo.html", "page.html"}));
}

TEST_F(PageFileTest, RefusalsAndHandlesThatNameNoPage) {
  const std::string fifo = harness.temp().file("fifo.html");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto to_fifo = harness.call("open_export_file", {{"path", fifo}});
  ASSERT_FALSE(to_fifo.ok());
  EXPECT_EQ(to_fifo.error(), "not_a_regular_file");
  auto at_root = harness.call("open_export_file", {{"path", "/"}});
  ASSERT_FALSE(at_root.ok());
  EXPECT_EQ(at_root.error(), "parent_directory_missing");

  const std::string file = open(harness.temp().file("page.html"));
  ASSERT_TRUE(finish(file, true).ok());
  EXPECT_EQ(slurp(harness.temp().file("page.html")), "");
  // A finished page's handle, and one never given, name nothing.
  for (const std::string& handle : {file, std::string("no such page")}) {
    auto appended = append(handle, "late");
    ASSERT_FALSE(appended.ok());
    EXPECT_EQ(appended.error(), "export_file_unknown");
    auto finished = finish(handle, true);
    ASSERT_FALSE(finished.ok());
    EXPECT_EQ(finished.error(), "export_file_unknown");
  }
  EXPECT_EQ(slurp(harness.temp().file("page.html")), "");
}

}  // namespace
}  // namespace vorlane
