// file_stamp: when a stamp vouches for a file's content, and the command's
// answers on real files.
#include "documents/file_stamp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;
using testing::write_bytes;

struct stat settled_file() {
  struct stat info {};
  info.st_dev = 0x801;
  info.st_ino = 0x1234;
  info.st_size = 5;
  info.st_mtim = {1000, 500};
  info.st_ctim = {1000, 600};
  return info;
}

const timespec kNow = {2000, 0};

TEST(FileStampTest, OnlyTimesOlderThanTheSettleTimeGiveAStamp) {
  struct Case {
    const char* label;
    timespec mtime;
    timespec ctime;
    bool stamped;
  };
  const long settle = kStampSettleSeconds;
  const Case cases[] = {
      {"both long ago", {1000, 0}, {1000, 0}, true},
      {"both exactly the settle time ago", {2000 - settle, 0}, {2000 - settle, 0}, true},
      {"modified just under the settle time ago", {2000 - settle, 1}, {1000, 0}, false},
      {"changed just under the settle time ago", {1000, 0}, {2000 - settle, 1}, false},
      {"modified now", {2000, 0}, {2000, 0}, false},
      {"modified in the future", {2100, 0}, {1000, 0}, false},
  };
  for (const Case& c : cases) {
    struct stat info = settled_file();
    info.st_mtim = c.mtime;
    info.st_ctim = c.ctime;
    EXPECT_EQ(file_stamp_from_stat(info, kNow).has_value(), c.stamped) << c.label;
  }
}

TEST(FileStampTest, EveryPropertyOfTheFileChangesTheStamp) {
  const std::optional<std::string> base = file_stamp_from_stat(settled_file(), kNow);
  ASSERT_TRUE(base.has_value());
  EXPECT_EQ(file_stamp_from_stat(settled_file(), kNow), base) << "same file, same stamp";
  struct Case {
    const char* label;
    void (*change)(struct stat&);
  };
  const Case cases[] = {
      {"device", [](struct stat& s) { s.st_dev += 1; }},
      {"inode", [](struct stat& s) { s.st_ino += 1; }},
      {"size", [](struct stat& s) { s.st_size += 1; }},
      {"modification second", [](struct stat& s) { s.st_mtim.tv_sec += 1; }},
      {"modification nanosecond", [](struct stat& s) { s.st_mtim.tv_nsec += 1; }},
      {"change nanosecond", [](struct stat& s) { s.st_ctim.tv_nsec += 1; }},
  };
  for (const Case& c : cases) {
    struct stat info = settled_file();
    c.change(info);
    const std::optional<std::string> changed = file_stamp_from_stat(info, kNow);
    ASSERT_TRUE(changed.has_value()) << c.label;
    EXPECT_NE(*changed, *base) << c.label;
  }
}

TEST(FileStampTest, CommandAnswersOnRealFiles) {
  CommandHarness harness;
  const std::string file = harness.temp().file("doc.md");
  write_bytes(file, "# doc\n");

  auto fresh = harness.call("file_stamp", {{"path", file}});
  ASSERT_TRUE(fresh.ok()) << fresh.error();
  EXPECT_TRUE(fresh->is_null()) << "a file written just now is too recent to vouch for";

  auto missing = harness.call("file_stamp", {{"path", harness.temp().file("none.md")}});
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), "file_not_found");

  auto below_a_file = harness.call("file_stamp", {{"path", file + "/x.md"}});
  ASSERT_FALSE(below_a_file.ok());
  EXPECT_EQ(below_a_file.error(), "file_not_found");

  auto folder = harness.call("file_stamp", {{"path", harness.temp().path().string()}});
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "not_a_regular_file");

  auto fifo_path = harness.temp().file("pipe");
  ASSERT_EQ(::mkfifo(fifo_path.c_str(), 0600), 0);
  auto fifo = harness.call("file_stamp", {{"path", fifo_path}});
  ASSERT_FALSE(fifo.ok());
  EXPECT_EQ(fifo.error(), "not_a_regular_file");
}

}  // namespace
}  // namespace vorlane
