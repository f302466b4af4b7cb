// Which installations may update themselves, through the command the page
// asks before every check.
#include "update/install_support.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/fake_shell.h"

namespace vorlane::update {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::TempDir;

std::string make_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  { std::ofstream(path) << "#!/bin/sh\n"; }
  fs::permissions(path, fs::perms(0755));
  return path.string();
}

TEST(UpdateSupportTest, OnlyTheUsersOwnExecutableInAWritableFolder) {
  TempDir temp;
  const std::string own = make_file(temp.path() / "own" / "vorlane");
  const std::string foreign = make_file(temp.path() / "foreign" / "vorlane");
  const bool can_chown = ::geteuid() == 0 && ::chown(foreign.c_str(), 65534, 65534) == 0;
  fs::create_directories(temp.path() / "folder");
  struct Row {
    const char* name;
    std::string path;
    bool expected;
  };
  const Row rows[] = {
      {"own file", own, true},
      {"unknown path", "", false},
      {"missing file", (temp.path() / "missing" / "vorlane").string(), false},
      {"a folder", (temp.path() / "folder").string(), false},
  };
  for (const Row& row : rows) EXPECT_EQ(can_update_in_place(row.path), row.expected) << row.name;
  if (can_chown) {
    EXPECT_FALSE(can_update_in_place(foreign)) << "another user's file";
  }
}

TEST(UpdateSupportTest, AReadOnlyMountIsAPackagedInstall) {
  TempDir temp;
  const std::string source = make_file(temp.path() / "source" / "vorlane");
  const fs::path target = temp.path() / "installed";
  fs::create_directories(target);
  if (::mount((temp.path() / "source").c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0)
    GTEST_SKIP() << "a bind mount cannot be made here (" << std::strerror(errno)
                 << "); needs root with mount rights";
  const bool read_only =
      ::mount(nullptr, target.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
  const bool supported = can_update_in_place((target / "vorlane").string());
  ::umount2(target.c_str(), MNT_DETACH);
  if (!read_only) GTEST_SKIP() << "the bind mount cannot be made read-only here";
  EXPECT_FALSE(supported);
  EXPECT_TRUE(can_update_in_place(source));
}

TEST(UpdateSupportTest, TheCommandAnswersForTheProgramsOwnFile) {
  CommandHarness harness;
  ASSERT_FALSE(harness.paths().executable.empty());
  EXPECT_EQ(*harness.call("supports_in_app_update", Json::object()), Json(true));
  fs::remove(harness.paths().executable);
  EXPECT_EQ(*harness.call("supports_in_app_update", Json::object()), Json(false));
}

}  // namespace
}  // namespace vorlane::update
