// list_dir, is_directory and the file operations through the dispatcher, on
// real folders.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::mode_of;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

class FileOperationsTest : public ::testing::Test {
 protected:
  std::string dir(const std::string& name = "") const {
    return name.empty() ? root : root + "/" + name;
  }
  Reply call(const std::string& command, const Json& args) { return harness.call(command, args); }
  std::string error_of(const std::string& command, const Json& args) {
    auto reply = call(command, args);
    return reply.ok() ? "(succeeded)" : reply.error();
  }

  CommandHarness harness;
  std::string root = [this] {
    fs::create_directories(harness.temp().file("ws"));
    return harness.temp().file("ws");
  }();
};

std::vector<std::string> names_of(const Json& listing) {
  std::vector<std::string> names;
  for (const auto& entry : listing) names.push_back(entry["name"]);
  return names;
}

TEST_F(FileOperationsTest, ListingPutsFoldersFirstThenSortsByLowerCaseName) {
  for (const char* name : {"b.md", "A.md", "a", ".hidden", "\xC3\x89t\xC3\xA9.md", "z.md"}) {
    write_bytes(dir(name), "");
  }
  fs::create_directories(dir("src"));
  fs::create_directories(dir("Docs"));
  fs::create_directory_symlink(dir("src"), dir("link-to-src"));
  auto reply = call("list_dir", {{"path", root}});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(names_of(*reply),
            (std::vector<std::string>{"Docs", "src", ".hidden", "a", "A.md", "b.md", "link-to-src",
                                      "z.md", "\xC3\x89t\xC3\xA9.md"}));
  const Json& first = (*reply)[0];
  EXPECT_EQ(first.dump(), R"({"name":"Docs","path":")" + dir("Docs") + R"(","is_dir":true})");
  for (const auto& entry : *reply) {
    if (entry["name"] == "link-to-src") {
      EXPECT_FALSE(entry["is_dir"].get<bool>());
    }
  }
}

TEST_F(FileOperationsTest, ListingKeepsTheFolderOrderOfEqualKeysAndReplacesBadNames) {
  write_bytes(dir("Note.md"), "");
  write_bytes(dir("NOTE.md"), "");
  write_bytes(dir("note.md"), "");
  write_bytes(dir("bad-\xFF.md"), "");
  std::vector<std::string> folder_order;
  DIR* handle = ::opendir(root.c_str());
  while (const dirent* entry = ::readdir(handle)) {
    if (std::string_view(entry->d_name).starts_with("n") ||
        std::string_view(entry->d_name).starts_with("N")) {
      folder_order.push_back(entry->d_name);
    }
  }
  ::closedir(handle);
  auto reply = call("list_dir", {{"path", root}});
  ASSERT_TRUE(reply.ok());
  auto names = names_of(*reply);
  EXPECT_EQ(names[0], "bad-\xEF\xBF\xBD.md");
  EXPECT_EQ(std::vector<std::string>(names.begin() + 1, names.end()), folder_order);
}

TEST_F(FileOperationsTest, ListingOfManyEntriesIsSortedAndKeepsTheFolderOrderOfEqualKeys) {
  // Enough entries in the folder's own (hashed) order that the listing is
  // rearranged through long cycles, with groups of names equal but for case.
  for (int i = 0; i < 300; ++i) {
    const std::string stem = "n" + std::to_string(i % 100);
    const std::string name = i < 100 ? stem : i < 200 ? "N" + stem.substr(1) : stem + ".MD";
    if (i % 7 == 0)
      fs::create_directories(dir(name + "-dir"));
    else
      write_bytes(dir(name), "");
  }
  struct Expected {
    std::string name;
    bool is_dir;
  };
  std::vector<Expected> expected;
  DIR* handle = ::opendir(root.c_str());
  while (const dirent* entry = ::readdir(handle)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") expected.push_back({name, fs::is_directory(dir(name))});
  }
  ::closedir(handle);
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  std::stable_sort(expected.begin(), expected.end(), [&](const Expected& a, const Expected& b) {
    if (a.is_dir != b.is_dir) return a.is_dir;
    return lower(a.name) < lower(b.name);
  });
  auto reply = call("list_dir", {{"path", root}});
  ASSERT_TRUE(reply.ok()) << reply.error();
  ASSERT_EQ(reply->size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Json& entry = (*reply)[i];
    EXPECT_EQ(entry["name"], expected[i].name) << i;
    EXPECT_EQ(entry["path"], dir(expected[i].name)) << i;
    EXPECT_EQ(entry["is_dir"], expected[i].is_dir) << i;
  }
}

TEST_F(FileOperationsTest, ListingAndFolderTestErrors) {
  EXPECT_EQ(error_of("list_dir", {{"path", dir("missing")}}),
            "No such file or directory (os error 2)");
  write_bytes(dir("file.md"), "");
  EXPECT_EQ(error_of("list_dir", {{"path", dir("file.md")}}), "Not a directory (os error 20)");

  fs::create_directories(dir("folder"));
  fs::create_directory_symlink(dir("folder"), dir("link"));
  EXPECT_EQ(call("is_directory", {{"path", dir("folder")}}).value(), Json(true));
  EXPECT_EQ(call("is_directory", {{"path", dir("link")}}).value(), Json(true));
  EXPECT_EQ(call("is_directory", {{"path", dir("file.md")}}).value(), Json(false));
  EXPECT_EQ(error_of("is_directory", {{"path", dir("missing")}}),
            "No such file or directory (os error 2)");
}

TEST_F(FileOperationsTest, NameRules) {
  const std::string refused[] = {
      "",
      " a",
      "a ",
      "a.",
      ".",
      "..",
      "a:b",
      "a|b",
      "a/b",
      "a\\b",
      "a*b",
      "a?b",
      "a\"b",
      "a<b",
      "a>b",
      "a\tb",
      "a\x7F",
      "a\xC2\x85",
      "\xE3\x80\x80"
      "a",
      "con",
      "CON.md",
      "nul.tar.gz",
      "com7.txt",
      "Lpt3.md",
      "aux",
  };
  for (const auto& name : refused) {
    EXPECT_EQ(error_of("create_dir", {{"parentDir", root}, {"name", name}}), "invalid_file_name")
        << "[" << name << "]";
  }
  const std::string accepted[] = {"com0.txt", "console.md", ".hidden", "LPT0",
                                  "名前.md",  "a b.md",     "com10"};
  for (const auto& name : accepted) {
    EXPECT_TRUE(call("create_dir", {{"parentDir", root}, {"name", name}}).ok()) << name;
    EXPECT_TRUE(fs::is_directory(dir(name))) << name;
  }
}

TEST_F(FileOperationsTest, CreateDirAndCreateFile) {
  write_bytes(dir("taken"), "x");
  EXPECT_EQ(error_of("create_dir", {{"parentDir", root}, {"name", "taken"}}), "directory_exists");
  EXPECT_EQ(error_of("create_dir", {{"parentDir", dir("taken")}, {"name", "a"}}),
            "parent_directory_missing");
  EXPECT_EQ(error_of("create_dir", {{"parentDir", dir("none")}, {"name", "a"}}),
            "parent_directory_missing");
  EXPECT_EQ(call("create_dir", {{"parentDir", root}, {"name", "new"}}).value(), Json(nullptr));
  EXPECT_TRUE(fs::is_directory(dir("new")));

  const mode_t old_umask = ::umask(022);
  auto created = call("create_file",
                      {{"parentDir", dir("new")}, {"name", "n.md"}, {"content", "# h\xC3\xA9"}});
  ::umask(old_umask);
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(read_bytes(dir("new/n.md")), "# h\xC3\xA9");
  EXPECT_EQ(mode_of(dir("new/n.md")), 0644u);
  EXPECT_EQ(error_of("create_file", {{"parentDir", dir("new")}, {"name", "n.md"}, {"content", ""}}),
            "file_exists");
  EXPECT_EQ(read_bytes(dir("new/n.md")), "# h\xC3\xA9");
  EXPECT_EQ(error_of("create_file", {{"parentDir", root}, {"name", "x."}, {"content", ""}}),
            "invalid_file_name");
}

TEST_F(FileOperationsTest, RenameNeverReplaces) {
  write_bytes(dir("a.md"), "a");
  write_bytes(dir("b.md"), "b");
  EXPECT_EQ(error_of("rename_path", {{"oldPath", dir("a.md")}, {"newName", "b.md"}}),
            "file_exists");
  EXPECT_EQ(read_bytes(dir("b.md")), "b");
  fs::create_symlink(dir("nowhere"), dir("dangling"));
  EXPECT_EQ(error_of("rename_path", {{"oldPath", dir("a.md")}, {"newName", "dangling"}}),
            "file_exists");
  EXPECT_EQ(error_of("rename_path", {{"oldPath", dir("a.md")}, {"newName", "c:"}}),
            "invalid_file_name");
  EXPECT_EQ(error_of("rename_path", {{"oldPath", "/"}, {"newName", "c"}}),
            "parent_directory_missing");
  EXPECT_EQ(error_of("rename_path", {{"oldPath", dir("gone.md")}, {"newName", "c.md"}}),
            "No such file or directory (os error 2)");
  ASSERT_TRUE(call("rename_path", {{"oldPath", dir("a.md")}, {"newName", "A.md"}}).ok());
  fs::create_directories(dir("folder/sub"));
  ASSERT_TRUE(call("rename_path", {{"oldPath", dir("folder")}, {"newName", "moved"}}).ok());
  EXPECT_EQ(names_in(root), (std::vector<std::string>{"A.md", "b.md", "dangling", "moved"}));
  EXPECT_TRUE(fs::is_directory(dir("moved/sub")));
}

TEST_F(FileOperationsTest, RemoveNeverFollowsSymbolicLinks) {
  const std::string outside = harness.temp().file("outside");
  write_bytes(outside + "/keep.md", "keep");

  fs::create_directories(dir("tree/inner"));
  write_bytes(dir("tree/inner/a.md"), "a");
  fs::create_directory_symlink(outside, dir("tree/link-out"));
  ASSERT_TRUE(call("remove_path", {{"path", dir("tree")}}).ok());
  EXPECT_FALSE(fs::exists(dir("tree")));
  EXPECT_EQ(read_bytes(outside + "/keep.md"), "keep");

  fs::create_directory_symlink(outside, dir("folder-link"));
  ASSERT_TRUE(call("remove_path", {{"path", dir("folder-link")}}).ok());
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir("folder-link"))));
  EXPECT_EQ(read_bytes(outside + "/keep.md"), "keep");

  write_bytes(dir("file.md"), "x");
  EXPECT_EQ(call("remove_path", {{"path", dir("file.md")}}).value(), Json(nullptr));
  EXPECT_EQ(error_of("remove_path", {{"path", dir("file.md")}}),
            "No such file or directory (os error 2)");
}

TEST_F(FileOperationsTest, CopiesAndMovesPickAFreeNumberedName) {
  struct Case {
    std::string source_name;
    std::vector<std::string> taken;
    std::string expected;
  } cases[] = {
      {"notes.md", {"notes.md", "notes (1).md"}, "notes (2).md"},
      {"README", {"README"}, "README (1)"},
      {".gitignore", {".gitignore"}, ".gitignore (1)"},
      {"archive.tar.gz", {"archive.tar.gz"}, "archive.tar (1).gz"},
      {"fresh.md", {}, "fresh.md"},
  };
  for (const auto& c : cases) {
    fs::remove_all(dir("src"));
    fs::remove_all(dir("dest"));
    write_bytes(dir("src/" + c.source_name), "body");
    fs::create_directories(dir("dest"));
    for (const auto& taken : c.taken) write_bytes(dir("dest/" + taken), "taken");
    auto copied =
        call("copy_file_to_dir", {{"src", dir("src/" + c.source_name)}, {"destDir", dir("dest")}});
    ASSERT_TRUE(copied.ok()) << c.source_name << ": " << copied.error();
    EXPECT_EQ(*copied, Json(dir("dest/" + c.expected))) << c.source_name;
    EXPECT_EQ(read_bytes(dir("dest/" + c.expected)), "body") << c.source_name;
  }
  // Moving a file into its own folder numbers it instead of doing nothing.
  write_bytes(dir("here/m.md"), "m");
  auto moved = call("move_file_to_dir", {{"src", dir("here/m.md")}, {"destDir", dir("here")}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(*moved, Json(dir("here/m (1).md")));
  EXPECT_EQ(names_in(dir("here")), std::vector<std::string>{"m (1).md"});

  EXPECT_EQ(error_of("copy_file_to_dir", {{"src", dir("here/..")}, {"destDir", root}}),
            "invalid_source_file");
  EXPECT_EQ(error_of("move_file_to_dir", {{"src", "/"}, {"destDir", root}}), "invalid_source_file");
  EXPECT_EQ(error_of("copy_file_to_dir", {{"src", dir("missing.md")}, {"destDir", root}}),
            "No such file or directory (os error 2)");
  EXPECT_FALSE(fs::exists(dir("missing.md")));
}

TEST_F(FileOperationsTest, MoveToAnotherFileSystemCopiesThenRemovesTheSource) {
  // /dev/shm is a separate memory file system on most Linux systems; the
  // rename fails across it and the move falls back to a copy.
  struct stat shm {
  }, here{};
  if (::stat("/dev/shm", &shm) != 0 || ::stat(root.c_str(), &here) != 0 ||
      shm.st_dev == here.st_dev || ::access("/dev/shm", W_OK) != 0) {
    GTEST_SKIP() << "no second file system to move across";
  }
  testing::TempDir other;  // under the system temporary folder
  const std::string source = "/dev/shm/vorlane-move-" + std::to_string(::getpid()) + ".md";
  write_bytes(source, "moved body");
  auto moved = call("move_file_to_dir", {{"src", source}, {"destDir", root}});
  ASSERT_TRUE(moved.ok()) << moved.error();
  EXPECT_EQ(*moved, Json(dir(fs::path(source).filename().string())));
  EXPECT_EQ(read_bytes(moved->get<std::string>()), "moved body");
  EXPECT_FALSE(fs::exists(source));
}

TEST_F(FileOperationsTest, CopyKeepsTheSourceModeAndAFailedCopyLeavesNothing) {
  write_bytes(dir("src/private.md"), "secret");
  ::chmod(dir("src/private.md").c_str(), 0600);
  fs::create_directories(dir("dest"));
  ASSERT_TRUE(
      call("copy_file_to_dir", {{"src", dir("src/private.md")}, {"destDir", dir("dest")}}).ok());
  EXPECT_EQ(mode_of(dir("dest/private.md")), 0600u);
  // A folder as the source cannot be read: no destination remains.
  fs::create_directories(dir("src/folder"));
  EXPECT_EQ(error_of("copy_file_to_dir", {{"src", dir("src/folder")}, {"destDir", dir("dest")}}),
            "Is a directory (os error 21)");
  EXPECT_EQ(names_in(dir("dest")), std::vector<std::string>{"private.md"});
}

TEST_F(FileOperationsTest, StrictCopyRefusesATakenName) {
  write_bytes(dir("src/a.md"), "new");
  write_bytes(dir("dest/a.md"), "old");
  EXPECT_EQ(
      error_of("copy_file_to_dir_strict", {{"src", dir("src/a.md")}, {"destDir", dir("dest")}}),
      "file_exists");
  EXPECT_EQ(read_bytes(dir("dest/a.md")), "old");
  EXPECT_EQ(
      error_of("copy_file_to_dir_strict", {{"src", dir("src/a.md")}, {"destDir", dir("src")}}),
      "file_exists");
  fs::remove(dir("dest/a.md"));
  auto copied =
      call("copy_file_to_dir_strict", {{"src", dir("src/a.md")}, {"destDir", dir("dest")}});
  ASSERT_TRUE(copied.ok());
  EXPECT_EQ(*copied, Json(dir("dest/a.md")));
  EXPECT_EQ(read_bytes(dir("dest/a.md")), "new");
}

TEST_F(FileOperationsTest, OverwritingCopyReplacesInOneStepButNeverTheSourceItself) {
  write_bytes(dir("src/a.md"), "new");
  ::chmod(dir("src/a.md").c_str(), 0640);
  write_bytes(dir("dest/a.md"), "old");
  EXPECT_EQ(
      error_of("copy_file_to_dir_overwrite", {{"src", dir("src/a.md")}, {"destDir", dir("src/")}}),
      "invalid_source_file");
  EXPECT_EQ(read_bytes(dir("src/a.md")), "new");
  auto copied =
      call("copy_file_to_dir_overwrite", {{"src", dir("src/a.md")}, {"destDir", dir("dest")}});
  ASSERT_TRUE(copied.ok()) << copied.error();
  EXPECT_EQ(*copied, Json(dir("dest/a.md")));
  EXPECT_EQ(read_bytes(dir("dest/a.md")), "new");
  EXPECT_EQ(mode_of(dir("dest/a.md")), 0640u);
  EXPECT_EQ(names_in(dir("dest")), std::vector<std::string>{"a.md"});
  EXPECT_EQ(
      error_of("copy_file_to_dir_overwrite", {{"src", dir("src/a.md")}, {"destDir", dir("nope")}}),
      "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vorlane
