// The settings file through the commands: exact bytes on disk, the strict
// reader's refusals, and a broken file kept aside on the next save.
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

const std::string kFormatError = "设置文件格式错误: ";

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_bytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class SettingsFileTest : public ::testing::Test {
 protected:
  std::string settings_path() { return harness.paths().config_dir + "/settings.json"; }
  Reply save(const Json& value) { return harness.call("save_app_settings", {{"settings", value}}); }
  Reply load() { return harness.call("load_app_settings", Json::object()); }

  CommandHarness harness;
};

TEST_F(SettingsFileTest, WritesSortedTwoSpaceTextWithOneLineFeed) {
  const Json value = Json::parse(
      R"({"preferences":{"zeta":"1","alpha":"2","é":"3","Z":"4"},"locale":"zh-CN",
          "appearance":{},"list":[],"nested":[{"b":"x","a":"y\"\\\u0001\n"}]})");
  ASSERT_TRUE(save(value).ok());
  const std::string expected =
      "{\n"
      "  \"appearance\": {},\n"
      "  \"list\": [],\n"
      "  \"locale\": \"zh-CN\",\n"
      "  \"nested\": [\n"
      "    {\n"
      "      \"a\": \"y\\\"\\\\\\u0001\\n\",\n"
      "      \"b\": \"x\"\n"
      "    }\n"
      "  ],\n"
      "  \"preferences\": {\n"
      "    \"Z\": \"4\",\n"
      "    \"alpha\": \"2\",\n"
      "    \"zeta\": \"1\",\n"
      "    \"\xC3\xA9\": \"3\"\n"
      "  }\n"
      "}\n";
  EXPECT_EQ(read_bytes(settings_path()), expected);

  // Saving again gives the same bytes, and loading gives the value back.
  ASSERT_TRUE(save(value).ok());
  EXPECT_EQ(read_bytes(settings_path()), expected);
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(nlohmann::json(*loaded), nlohmann::json(value));
}

TEST_F(SettingsFileTest, ValuesThatAreNotObjectsAreStoredUnchanged) {
  struct Case {
    Json value;
    std::string bytes;
  };
  const Case cases[] = {
      {Json::array({"b", "a"}), "[\n  \"b\",\n  \"a\"\n]\n"},
      {Json("text"), "\"text\"\n"},
      {Json(nullptr), "null\n"},
      {Json(1.5), "1.5\n"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(save(c.value).ok()) << c.bytes;
    EXPECT_EQ(read_bytes(settings_path()), c.bytes);
    EXPECT_EQ(*load(), c.value) << c.bytes;
  }
}

TEST_F(SettingsFileTest, AMissingFileOrFolderLoadsAsAnEmptyObject) {
  fs::remove_all(harness.paths().config_dir);
  auto loaded = load();
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(*loaded, Json::object());

  // The first save creates the folder.
  ASSERT_TRUE(save(Json{{"locale", "en"}}).ok());
  EXPECT_EQ(read_bytes(settings_path()), "{\n  \"locale\": \"en\"\n}\n");
}

TEST_F(SettingsFileTest, RefusesWhatIsNotExactlyOneJsonValue) {
  struct Case {
    const char* label;
    std::string bytes;
    std::string error;  // after the prefix
  };
  const Case cases[] = {
      {"empty file", "",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected end of "
       "input; expected '[', '{', or a literal"},
      {"byte-order mark", "\xEF\xBB\xBF{}",
       "parse error at line 1, column 1: syntax error while parsing value - unexpected "
       "byte-order mark"},
      {"trailing text", "{} x",
       "parse error at line 1, column 4: syntax error while parsing value - invalid literal; last "
       "read: '{} x'; expected end of input"},
      {"not JSON", "abc",
       "parse error at line 1, column 1: syntax error while parsing value - invalid literal; last "
       "read: 'a'"},
      {"129 levels", "\n " + nested(129),
       "parse error at line 2, column 130: nesting deeper than 128 levels"},
      {"bytes that are not UTF-8", "\"\xFF\"",
       "parse error at line 1, column 2: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"\xEF\xBF\xBD'"},
  };
  for (const auto& c : cases) {
    write_bytes(settings_path(), c.bytes);
    auto loaded = load();
    ASSERT_FALSE(loaded.ok()) << c.label;
    EXPECT_EQ(loaded.error(), kFormatError + c.error) << c.label;
    EXPECT_EQ(read_bytes(settings_path()), c.bytes) << c.label << ": the file must stay";
  }
}

TEST_F(SettingsFileTest, AcceptsWhitespaceAroundTheValueAnd128Levels) {
  write_bytes(settings_path(), " \n\t" + nested(128) + "\r\n ");
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // Brackets inside strings do not count as nesting.
  write_bytes(settings_path(), "{\"k\":\"" + std::string(200, '[') + "\"}");
  EXPECT_TRUE(load().ok());
}

TEST_F(SettingsFileTest, ABrokenFileIsKeptBesideOnTheNextSave) {
  const std::string typo = "{\n  \"locale\": \"en\",\n  \"theme\" \"dark\"\n}\n";
  write_bytes(settings_path() + ".broken", "an older broken file");
  write_bytes(settings_path(), typo);
  ASSERT_FALSE(load().ok());

  ASSERT_TRUE(save(Json::object()).ok());
  EXPECT_EQ(read_bytes(settings_path()), "{}\n");
  EXPECT_EQ(read_bytes(settings_path() + ".broken"), typo);

  // A readable file is simply replaced: the kept copy stays as it was.
  ASSERT_TRUE(save(Json{{"locale", "en"}}).ok());
  EXPECT_EQ(read_bytes(settings_path() + ".broken"), typo);
}

TEST_F(SettingsFileTest, FailuresAreTheOperatingSystemsText) {
  // The settings path is a folder: reading it fails.
  fs::create_directories(settings_path());
  auto loaded = load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), "Is a directory (os error 21)");
}

TEST(PlatformCommandsTest, SupportsInAppUpdateWithAnyArguments) {
  CommandHarness harness;
  EXPECT_EQ(*harness.call("supports_in_app_update", Json::object()), Json(true));
  EXPECT_EQ(*harness.call("supports_in_app_update", Json{{"x", 1}}), Json(true));
}

}  // namespace
}  // namespace vorlane
