#include "base/atomic_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/temporary_file_counter.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(AtomicWriteTest, TemporaryNameCarriesFileNameProcessIdAndNumber) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(temporary_file_name("/a/notes.md", 7), ".notes.md.vorlane-" + pid + "-7.tmp");
  EXPECT_EQ(temporary_file_name("/a/b/", 1), ".b.vorlane-" + pid + "-1.tmp");
  EXPECT_EQ(temporary_file_name("/a/..", 2), ".document.vorlane-" + pid + "-2.tmp");
  EXPECT_EQ(temporary_file_name("/a/\xff.md", 3), ".document.vorlane-" + pid + "-3.tmp");
}

TEST(AtomicWriteTest, TemporaryFileTakesTheNextCounterValueAndSkipsExistingNames) {
  TempDir dir;
  const std::string target = dir.file("x.md");
  const std::uint64_t next = temporary_file_counter().load();
  // The first two numbers are taken already: the third is used.
  std::ofstream(dir.file(temporary_file_name(target, next)));
  std::ofstream(dir.file(temporary_file_name(target, next + 1)));
  auto temporary = temporary_file_path(target, 0600);
  ASSERT_TRUE(temporary.ok()) << temporary.error();
  EXPECT_EQ(temporary->path, dir.file(temporary_file_name(target, next + 2)));
  EXPECT_EQ(mode_of(temporary->path), 0600u);
}

TEST(AtomicWriteTest, AllNamesTakenEndsAfter128Attempts) {
  TempDir dir;
  const std::string target = dir.file("x.md");
  const std::uint64_t next = temporary_file_counter().load();
  for (std::uint64_t n = next; n < next + 128; ++n) {
    std::ofstream(dir.file(temporary_file_name(target, n)));
  }
  auto temporary = temporary_file_path(target);
  ASSERT_FALSE(temporary.ok());
  EXPECT_EQ(temporary.error(), "temporary_file_name_exhausted");
  EXPECT_EQ(temporary_file_counter().load(), next + 128) << "the 129th number is not tried";
}

TEST(AtomicWriteTest, PathWithoutFolderFails) {
  for (const std::string path : {"", "/"}) {
    auto temporary = temporary_file_path(path);
    ASSERT_FALSE(temporary.ok()) << path;
    EXPECT_EQ(temporary.error(), "parent_directory_missing") << path;
  }
}

TEST(AtomicWriteTest, WritesNewFileInMissingFoldersAndLeavesNoTemporaryFile) {
  TempDir dir;
  const std::string target = dir.file("a/b/new.md");
  ASSERT_TRUE(write_file_atomically(target, "hello").ok());
  EXPECT_EQ(slurp(target), "hello");
  EXPECT_EQ(names_in(dir.path() / "a/b"), std::vector<std::string>{"new.md"});
}

TEST(AtomicWriteTest, ModesOfNewAndReplacedFiles) {
  TempDir dir;
  const mode_t umask_value = ::umask(022);
  const std::string fresh = dir.file("fresh.md");
  ASSERT_TRUE(write_file_atomically(fresh, "x").ok());
  EXPECT_EQ(mode_of(fresh), 0644u);

  const std::string session = dir.file("session.json");
  ASSERT_TRUE(write_file_atomically(session, "{}", 0600).ok());
  EXPECT_EQ(mode_of(session), 0600u);

  // A replaced file keeps its mode; a private mode narrows a wider one.
  const std::string kept = dir.file("kept.md");
  std::ofstream(kept) << "old";
  ::chmod(kept.c_str(), 0640);
  ASSERT_TRUE(write_file_atomically(kept, "new").ok());
  EXPECT_EQ(mode_of(kept), 0640u);
  ::chmod(kept.c_str(), 0755);
  ASSERT_TRUE(write_file_atomically(kept, "newer").ok());
  EXPECT_EQ(mode_of(kept), 0755u);
  ::chmod(session.c_str(), 0644);
  ASSERT_TRUE(write_file_atomically(session, "{}", 0600).ok());
  EXPECT_EQ(mode_of(session), 0600u);
  ::umask(umask_value);
}

TEST(AtomicWriteTest, FailedRenameRemovesTheTemporaryFile) {
  TempDir dir;
  const std::string target = dir.file("folder");
  fs::create_directories(dir.path() / "folder/inside");
  auto status = write_file_atomically(target, "x");
  ASSERT_FALSE(status.ok());
  EXPECT_NE(status.error().find("(os error "), std::string::npos) << status.error();
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"folder"});
}

}  // namespace
}  // namespace vorlane
