// The session snapshot file through the commands: compact sorted bytes,
// private mode, null for no file, and the format error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class SessionFileTest : public ::testing::Test {
 protected:
  std::string session_path() { return harness.paths().config_dir + "/session-v1.json"; }
  Reply save(const Json& value) {
    return harness.call("save_session_backup", {{"snapshot", value}});
  }
  Reply load() { return harness.call("load_session_backup", Json::object()); }

  CommandHarness harness;
};

TEST_F(SessionFileTest, WritesCompactSortedPrivateBytesAndReadsThemBack) {
  const Json snapshot = Json::parse(
      R"({"version":1,"tabs":[{"path":"/d/a.md","content":"# 标题\n","dirty":true,"z":null}],
          "legacyUntitledCleaned":true,"activeIndex":0,"ratio":0.25})");
  ASSERT_TRUE(save(snapshot).ok());
  EXPECT_EQ(read_bytes(session_path()),
            R"({"activeIndex":0,"legacyUntitledCleaned":true,"ratio":0.25,"tabs":[{"content":)"
            R"("# 标题\n","dirty":true,"path":"/d/a.md","z":null}],"version":1})");
  struct stat info {};
  ASSERT_EQ(::stat(session_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the snapshot holds unsaved text";

  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(nlohmann::json(*loaded), nlohmann::json(snapshot));
}

TEST_F(SessionFileTest, NoFileAndAStoredNullBothLoadAsNull) {
  fs::remove_all(harness.paths().config_dir);
  EXPECT_EQ(*load(), Json(nullptr));
  ASSERT_TRUE(save(nullptr).ok());  // creates the folder
  EXPECT_EQ(read_bytes(session_path()), "null");
  EXPECT_EQ(*load(), Json(nullptr));
}

TEST_F(SessionFileTest, ADamagedFileIsAFormatErrorAndStaysUntilTheNextSave) {
  for (const std::string bytes : {"abc", "", "{\"tabs\":[]", "\xEF\xBB\xBFnull", "null null"}) {
    std::ofstream(session_path(), std::ios::binary) << bytes;
    auto loaded = load();
    ASSERT_FALSE(loaded.ok()) << bytes;
    EXPECT_EQ(loaded.error().rfind("会话备份格式错误: parse error at line 1, column ", 0), 0u)
        << loaded.error();
    EXPECT_EQ(read_bytes(session_path()), bytes);
  }
  ASSERT_TRUE(save(Json::object()).ok());
  EXPECT_EQ(read_bytes(session_path()), "{}");
}

TEST_F(SessionFileTest, AWiderOlderFileBecomesPrivateWhenReplaced) {
  std::ofstream(session_path()) << "{}";
  ASSERT_EQ(::chmod(session_path().c_str(), 0644), 0);
  ASSERT_TRUE(save(Json::array()).ok());
  struct stat info {};
  ASSERT_EQ(::stat(session_path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(SessionFileTest, SaveFailureIsTheWritersError) {
  // The configuration folder's place is taken by a file.
  fs::remove_all(harness.paths().config_dir);
  std::ofstream(harness.paths().config_dir) << "x";
  auto saved = save(Json::object());
  ASSERT_FALSE(saved.ok());
  EXPECT_FALSE(saved.error().empty());
  EXPECT_EQ(read_bytes(harness.paths().config_dir), "x");
}

}  // namespace
}  // namespace vorlane
