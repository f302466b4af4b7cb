// The session snapshot file through the commands: compact sorted bytes,
// private mode, null for no file, the format error, and the texts a save
// takes from the stored file.
#include "session/session_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

TEST_F(SessionFileTest, UnchangedTextsAreTakenFromTheStoredFile) {
  ASSERT_TRUE(save(Json::parse(R"({"activeIndex":0,"tabs":[
      {"path":"/d/a.md","content":"A draft","diskContent":"A on disk"},
      {"path":null,"content":"untitled","diskContent":""}]})"))
                  .ok());
  // The first tab was closed: the untitled draft moved to index 0 and only
  // the first tab's new text travels.
  const Json reuse = Json::parse(R"([
      {"tab":0,"field":"content","storedTab":1},
      {"tab":0,"field":"diskContent","storedTab":1},
      {"tab":1,"field":"diskContent","storedTab":0}])");
  const Json snapshot = Json::parse(R"({"activeIndex":1,"tabs":[
      {"path":null},{"path":"/d/a.md","content":"A draft, longer"}]})");
  auto saved = harness.call("save_session_backup", {{"snapshot", snapshot}, {"reuse", reuse}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(session_path()),
            R"({"activeIndex":1,"tabs":[{"content":"untitled","diskContent":"","path":null},)"
            R"({"content":"A draft, longer","diskContent":"A on disk","path":"/d/a.md"}]})");
}

TEST_F(SessionFileTest, ATextEqualToItsNeighbourIsSentOnce) {
  fs::remove_all(harness.paths().config_dir);  // no stored file is needed
  const Json snapshot = Json::parse(R"({"tabs":[{"path":"/d/a.md","content":"same text"}]})");
  const Json reuse = Json::parse(R"([{"tab":0,"field":"diskContent","sameAs":"content"}])");
  auto saved = harness.call("save_session_backup", {{"snapshot", snapshot}, {"reuse", reuse}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(session_path()),
            R"({"tabs":[{"content":"same text","diskContent":"same text","path":"/d/a.md"}]})");

  // The neighbour may itself come from the stored file.
  const Json later = Json::parse(R"({"tabs":[{"path":"/d/a.md"}]})");
  const Json both = Json::parse(R"([{"tab":0,"field":"diskContent","sameAs":"content"},
                                    {"tab":0,"field":"content","storedTab":0}])");
  saved = harness.call("save_session_backup", {{"snapshot", later}, {"reuse", both}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(session_path()),
            R"({"tabs":[{"content":"same text","diskContent":"same text","path":"/d/a.md"}]})");
}

// A document's file stamp once its times have settled (a file written just
// now has none); waits for it with a generous deadline.
std::string settled_stamp(CommandHarness& harness, const std::string& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  for (;;) {
    auto stamp = harness.call("file_stamp", {{"path", path}});
    if (stamp.ok() && stamp->is_string()) return stamp->get<std::string>();
    if (std::chrono::steady_clock::now() > deadline) return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

TEST_F(SessionFileTest, ADocumentsTextIsTakenFromItsFileWhileTheStampHolds) {
  const std::string document = harness.temp().file("doc.md");
  std::ofstream(document, std::ios::binary) << "# Doc\r\nmixed\n";
  const std::string stamp = settled_stamp(harness, document);
  ASSERT_FALSE(stamp.empty()) << "the file's times did not settle";
  const auto entry = [&](const char* line_ending) {
    return Json{{"path", document}, {"lineEnding", line_ending}, {"dirty", false}};
  };
  const Json reuse =
      Json::array({Json{{"tab", 0}, {"field", "content"}, {"fileStamp", stamp}},
                   Json{{"tab", 0}, {"field", "diskContent"}, {"sameAs", "content"}}});

  auto saved =
      harness.call("save_session_backup",
                   {{"snapshot", Json{{"tabs", Json::array({entry("lf")})}}}, {"reuse", reuse}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(
      read_bytes(session_path()),
      R"({"tabs":[{"content":"# Doc\r\nmixed\n","dirty":false,"diskContent":"# Doc\r\nmixed\n",)"
      R"("lineEnding":"lf","path":")" +
          document + R"("}]})");

  // Whatever the file cannot vouch for is refused, and the stored backup stays.
  const std::string stored = read_bytes(session_path());
  struct Case {
    const char* name;
    Json entry;
    std::string stamp;
  };
  const Case cases[] = {
      {"another stamp", entry("lf"), stamp + "0"},
      {"a CRLF tab holds another text than its file", entry("crlf"), stamp},
      {"no path", Json{{"path", nullptr}, {"lineEnding", "lf"}}, stamp},
      {"the file is gone", Json{{"path", document + ".gone"}, {"lineEnding", "lf"}}, stamp},
  };
  for (const Case& c : cases) {
    const Json one = Json::array({Json{{"tab", 0}, {"field", "content"}, {"fileStamp", c.stamp}}});
    saved = harness.call("save_session_backup",
                         {{"snapshot", Json{{"tabs", Json::array({c.entry})}}}, {"reuse", one}});
    ASSERT_FALSE(saved.ok()) << c.name;
    EXPECT_EQ(saved.error(), session::kReusedTextMissing) << c.name;
    EXPECT_EQ(read_bytes(session_path()), stored) << c.name;
  }

  // A change of the file changes its stamp.
  std::ofstream(document, std::ios::binary | std::ios::app) << "more\n";
  saved =
      harness.call("save_session_backup",
                   {{"snapshot", Json{{"tabs", Json::array({entry("lf")})}}}, {"reuse", reuse}});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), session::kReusedTextMissing);
}

TEST(SessionTextEdit, ReplacesUtf16UnitsOfUtf8Text) {
  // "a", "文" (3 bytes, 1 unit), "😀" (4 bytes, 2 units), "b".
  const std::string text = "a文😀b";
  const struct {
    std::size_t from, to;
    const char* insert;
    std::optional<std::string> expected;
  } cases[] = {
      {0, 0, "x", "x" + text},
      {1, 2, "", "a😀b"},
      {2, 4, "y", "a文yb"},
      {5, 5, "!", text + "!"},
      {0, 5, "", ""},
      {3, 4, "z", std::nullopt},  // inside the surrogate pair
      {2, 3, "z", std::nullopt},
      {6, 6, "z", std::nullopt},  // beyond the end
      {4, 2, "z", std::nullopt},  // reversed
  };
  for (const auto& c : cases)
    EXPECT_EQ(session::apply_text_edit(text, {c.from, c.to, c.insert}), c.expected)
        << c.from << ".." << c.to;
}

TEST_F(SessionFileTest, AnEditedStoredTextTravelsAsItsEditOnly) {
  ASSERT_TRUE(save(Json::parse(R"({"tabs":[{"content":"Hello 世界, a long draft"}]})")).ok());
  const Json reuse = Json::parse(
      R"([{"tab":0,"field":"content","storedTab":0,"from":6,"to":8,"insert":"there"}])");
  auto saved = harness.call("save_session_backup",
                            {{"snapshot", Json::parse(R"({"tabs":[{}]})")}, {"reuse", reuse}});
  ASSERT_TRUE(saved.ok()) << saved.error();
  EXPECT_EQ(read_bytes(session_path()), R"({"tabs":[{"content":"Hello there, a long draft"}]})");

  const Json beyond =
      Json::parse(R"([{"tab":0,"field":"content","storedTab":0,"from":6,"to":99,"insert":""}])");
  saved = harness.call("save_session_backup",
                       {{"snapshot", Json::parse(R"({"tabs":[{}]})")}, {"reuse", beyond}});
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), session::kReusedTextMissing);
}

TEST_F(SessionFileTest, AReuseTheStoredFileCannotServeFailsAndKeepsTheFile) {
  const std::string stored = R"({"tabs":[{"content":"kept","diskContent":null}]})";
  const Json snapshot = Json::parse(R"({"tabs":[{"path":null}]})");
  struct Case {
    const char* name;
    std::string stored;  // empty: no file
    const char* reuse;
    std::string error;
  };
  const std::string missing(session::kReusedTextMissing);
  const Case cases[] = {
      {"no stored file", "", R"([{"tab":0,"field":"content","storedTab":0}])", missing},
      {"stored null", "null", R"([{"tab":0,"field":"content","storedTab":0}])", missing},
      {"stored entry beyond the end", stored, R"([{"tab":0,"field":"content","storedTab":1}])",
       missing},
      {"stored text not a string", stored, R"([{"tab":0,"field":"diskContent","storedTab":0}])",
       missing},
      {"snapshot entry beyond the end", stored, R"([{"tab":1,"field":"content","storedTab":0}])",
       missing},
      {"damaged stored file", "{", R"([{"tab":0,"field":"content","storedTab":0}])",
       "会话备份格式错误: "},
      {"unknown field", stored, R"([{"tab":0,"field":"path","storedTab":0}])",
       "invalid args `reuse` for command `save_session_backup`: unknown variant `path`"},
      {"neighbour not in the snapshot", stored,
       R"([{"tab":0,"field":"diskContent","sameAs":"content"}])", missing},
      {"neighbour is the field itself", stored,
       R"([{"tab":0,"field":"content","sameAs":"content"}])",
       "invalid args `reuse` for command `save_session_backup`: `sameAs` names the field itself"},
      {"not a list", stored, R"({"tab":0})",
       "invalid args `reuse` for command `save_session_backup`: invalid type: map"},
  };
  for (const Case& c : cases) {
    fs::remove(session_path());
    if (!c.stored.empty()) std::ofstream(session_path(), std::ios::binary) << c.stored;
    auto saved = harness.call("save_session_backup",
                              {{"snapshot", snapshot}, {"reuse", Json::parse(c.reuse)}});
    ASSERT_FALSE(saved.ok()) << c.name;
    EXPECT_EQ(saved.error().rfind(c.error, 0), 0u) << c.name << ": " << saved.error();
    if (c.stored.empty())
      EXPECT_FALSE(fs::exists(session_path())) << c.name;
    else
      EXPECT_EQ(read_bytes(session_path()), c.stored) << c.name;
  }
}

}  // namespace
}  // namespace vorlane
