// list_dir_head through the dispatcher, on real folders: the head of a
// listing must be exactly the first entries list_dir gives, whatever the
// count, and fail as list_dir fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::write_bytes;

class ListDirHeadTest : public ::testing::Test {
 protected:
  std::string dir(const std::string& name = "") const {
    return name.empty() ? root : root + "/" + name;
  }
  std::string error_of(const std::string& command, const Json& args) {
    auto reply = harness.call(command, args);
    return reply.ok() ? "(succeeded)" : reply.error();
  }

  CommandHarness harness;
  std::string root = [this] {
    fs::create_directories(harness.temp().file("ws"));
    return harness.temp().file("ws");
  }();
};

// Folders, names equal but for case (kept in the folder's order), names
// that lower-case beyond ASCII, a name that is not UTF-8, a hidden one, and
// a link to a folder (listed as a file): 40 entries in all.
void fill_mixed_folder(const std::string& root) {
  for (const char* name : {"Zeta", "alpha", "\xC3\x89tudes", "beta"})
    fs::create_directories(root + "/" + name);
  for (const char* name :
       {"Note.md", "NOTE.md", "note.md", "\xC3\x89t\xC3\xA9.md", "\xC3\xA9t\xC3\xA9-2.md",
        "\xCE\xA3igma.md", "bad-\xFF.md", ".hidden", "a", "A.md", "b.md"})
    write_bytes(root + "/" + name, "");
  for (int i = 0; i < 24; ++i) write_bytes(root + "/file-" + std::to_string(i) + ".md", "");
  fs::create_directory_symlink(root + "/alpha", root + "/link-to-alpha");
}

TEST_F(ListDirHeadTest, HeadIsTheFirstEntriesOfTheListingWithTheFolderTotal) {
  fill_mixed_folder(root);
  auto listing = harness.call("list_dir", {{"path", root}});
  ASSERT_TRUE(listing.ok()) << listing.error();
  ASSERT_EQ(listing->size(), 40u);
  // The listing's own order, spelled out where it matters: folders first,
  // then by lower-case name; equal keys in the folder's order.
  EXPECT_EQ((*listing)[0]["name"], "alpha");
  EXPECT_EQ((*listing)[3]["name"], "\xC3\x89tudes");
  EXPECT_EQ((*listing)[4]["name"], ".hidden");
  // The three names equal but for case, from 34 on, in the folder's order.
  std::vector<std::string> notes_in_folder_order;
  for (const auto& entry : fs::directory_iterator(root)) {
    const std::string name = entry.path().filename().string();
    if (name == "Note.md" || name == "NOTE.md" || name == "note.md")
      notes_in_folder_order.push_back(name);
  }
  ASSERT_EQ(notes_in_folder_order.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ((*listing)[34 + i]["name"], notes_in_folder_order[i]);

  struct Case {
    const char* what;
    long long count;
  };
  for (const Case& c :
       {Case{"one entry", 1}, Case{"within the folders", 3}, Case{"the folders exactly", 4},
        Case{"into names equal but for case", 35}, Case{"all but the last", 39}, Case{"all", 40},
        Case{"more than the folder holds", 41}, Case{"the largest count", 4294967295LL}}) {
    SCOPED_TRACE(c.what);
    auto head = harness.call("list_dir_head", {{"path", root}, {"count", c.count}});
    ASSERT_TRUE(head.ok()) << head.error();
    const std::size_t shown = std::min<std::size_t>(static_cast<std::size_t>(c.count), 40);
    Json expected = Json::object();
    expected["entries"] = Json(std::vector<Json>(listing->begin(), listing->begin() + shown));
    expected["total"] = 40;
    // The same entries, member for member and in the same order.
    EXPECT_EQ(head->dump(), expected.dump());
  }
}

TEST_F(ListDirHeadTest, PathsInAFolderWhoseNameIsNotUtf8MatchTheListing) {
  const std::string folder = dir("bad-\xFE");
  fs::create_directories(folder);
  write_bytes(folder + "/x-\xFF.md", "");
  write_bytes(folder + "/a.md", "");
  auto listing = harness.call("list_dir", {{"path", folder}});
  ASSERT_TRUE(listing.ok()) << listing.error();
  EXPECT_EQ((*listing)[1]["path"], root + "/bad-\xEF\xBF\xBD/x-\xEF\xBF\xBD.md");
  auto head = harness.call("list_dir_head", {{"path", folder}, {"count", 2}});
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ((*head)["entries"], *listing);
}

TEST_F(ListDirHeadTest, EmptyFolderHasNoEntries) {
  auto head = harness.call("list_dir_head", {{"path", root}, {"count", 200}});
  ASSERT_TRUE(head.ok()) << head.error();
  EXPECT_EQ(head->dump(), R"({"entries":[],"total":0})");
}

TEST_F(ListDirHeadTest, ArgumentAndFolderErrors) {
  write_bytes(dir("file.md"), "");
  struct Case {
    const char* what;
    Json args;
    std::string error;
  };
  const std::string prefix = "invalid args `count` for command `list_dir_head`: ";
  for (const Case& c : std::vector<Case>{
           {"count 0",
            {{"path", root}, {"count", 0}},
            prefix + "invalid value: integer `0`, expected at least 1"},
           {"negative count",
            {{"path", root}, {"count", -5}},
            prefix + "invalid value: integer `-5`, expected u32"},
           {"count missing",
            {{"path", root}},
            prefix + "command list_dir_head missing required key count"},
           {"count as text",
            {{"path", root}, {"count", "200"}},
            prefix + "invalid type: string \"200\", expected u32"},
           {"fractional count",
            {{"path", root}, {"count", 1.5}},
            prefix + "invalid type: floating point `1.5`, expected u32"},
           {"missing folder",
            {{"path", dir("missing")}, {"count", 200}},
            "No such file or directory (os error 2)"},
           {"a file", {{"path", dir("file.md")}, {"count", 200}}, "Not a directory (os error 20)"},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(error_of("list_dir_head", c.args), c.error);
  }
  // The folder errors are list_dir's own.
  EXPECT_EQ(error_of("list_dir", {{"path", dir("missing")}}),
            error_of("list_dir_head", {{"path", dir("missing")}, {"count", 1}}));
}

}  // namespace
}  // namespace vorlane
