// The process's private folder: made with mode 0700 under its base, made
// again when it stops being private, removed with its files at exit.
#include "base/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/child_process.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(PrivateFolderTest, IsMadeOnceUnderItsBaseForThisUserOnly) {
  testing::TempDir base;
  PrivateFolder first(base.path().string(), "vorlane-");
  PrivateFolder second(base.path().string(), "vorlane-");
  const auto path = first.path();
  ASSERT_TRUE(path.ok()) << path.error();
  const fs::path folder(*path);
  EXPECT_EQ(folder.parent_path(), base.path());
  EXPECT_TRUE(folder.filename().string().starts_with("vorlane-"));
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(*first.path(), *path) << "the same folder for the whole run";
  EXPECT_NE(*second.path(), *path) << "names never collide";
}

TEST(PrivateFolderTest, AFolderThatStoppedBeingPrivateIsReplacedAndLeftAlone) {
  testing::TempDir base;
  PrivateFolder folder(base.path().string(), "vorlane-");

  const fs::path removed(*folder.path());
  fs::remove(removed);
  const fs::path made_again(*folder.path());
  EXPECT_NE(made_again, removed);
  EXPECT_TRUE(fs::is_directory(made_again));

  fs::permissions(made_again, fs::perms::others_read | fs::perms::others_exec,
                  fs::perm_options::add);
  std::ofstream(made_again / "kept") << "x";
  const fs::path opened_up = made_again;
  EXPECT_NE(fs::path(*folder.path()), opened_up);
  folder.remove();
  EXPECT_TRUE(fs::exists(opened_up / "kept")) << "a folder others could reach is not emptied";
}

TEST(PrivateFolderTest, RemoveTakesTheFilesAndTheFolderAndAFailedMakeIsAnError) {
  testing::TempDir base;
  PrivateFolder folder(base.path().string(), "vorlane-");
  const fs::path path(*folder.path());
  std::ofstream(path / "vorlane-pdf-1.html") << "page";
  fs::create_symlink(base.path(), path / "link");
  folder.remove();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::exists(base.path())) << "links are removed, not followed";
  EXPECT_TRUE(fs::is_directory(*folder.path())) << "the next use makes a new one";

  PrivateFolder nowhere(base.file("missing"), "vorlane-");
  const auto failed = nowhere.path();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "No such file or directory (os error 2)");
}

TEST(PrivateFolderTest, TheRuntimeFolderIsTheBaseWhenItExists) {
  testing::TempDir runtime;
  struct Case {
    std::string runtime_dir;
    std::string base;
  };
  const Case cases[] = {
      {runtime.path().string(), runtime.path().string()},
      {"", "/tmp"},
      {"relative/run", "/tmp"},
      {runtime.file("missing"), "/tmp"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(private_folder_base(c.runtime_dir, "/tmp"), c.base) << c.runtime_dir;
}

TEST(PrivateFolderTest, TheProcessFoldersAreRemovedWhenTheProcessExits) {
  testing::TempDir base;
  // The child ends through exit, so the process's exit handlers run.
  const testing::ChildOutcome child = testing::run_in_child(
      [&] {
        const auto path = process_private_folder(base.path().string()).path();
        std::string text = path.ok() ? *path : "";
        std::ofstream(text + "/vorlane-pdf-1.html") << "page";
        return text;
      },
      testing::ChildExit::kNormal);
  ASSERT_TRUE(child.exited);
  const std::string& made = child.text;
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(fs::path(made).parent_path(), base.path());
  EXPECT_FALSE(fs::exists(made));
}

}  // namespace
}  // namespace vorlane
