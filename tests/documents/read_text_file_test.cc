// read_text_file, read_file and find_renamed_file through the dispatcher,
// on real files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "documents/legacy_codec.h"
#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::hex_of;
using testing::write_bytes;

struct DecodeCase {
  std::string label;
  std::string bytes;
  // Expected reply, or the expected error when `error` is set.
  std::string content;
  std::string name;
  bool bom = false;
  std::string error = {};
};

TEST(ReadTextFileTest, DecodesByTheRulesInTheirOrder) {
  const DecodeCase cases[] = {
      {"empty file", "", "", "UTF-8", false},
      {"UTF-8 mark only", "\xEF\xBB\xBF", "", "UTF-8", true},
      {"UTF-8 with mark", "\xEF\xBB\xBF# h\xC3\xA9", "# h\xC3\xA9", "UTF-8", true},
      {"UTF-8 without mark", "# t\xC3\xADtulo\r\n", "# t\xC3\xADtulo\r\n", "UTF-8", false},
      {"invalid UTF-8 after the mark", "\xEF\xBB\xBF\xFF", "", "", false, "text_encoding_invalid"},
      {"UTF-16LE mark only", "\xFF\xFE", "", "UTF-16LE", true},
      {"UTF-16LE text",
       std::string("\xFF\xFE"
                   "a\0\x42\x30",
                   6),
       "a\xE3\x81\x82", "UTF-16LE", true},
      {"UTF-16BE text", std::string("\xFE\xFF\0a\x30\x42", 6), "a\xE3\x81\x82", "UTF-16BE", true},
      {"UTF-16LE surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80",
       "UTF-16LE", true},
      {"UTF-16LE odd length",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       "", "", false, "text_encoding_invalid"},
      {"UTF-16LE lone high surrogate", std::string("\xFF\xFE\x00\xD8", 4), "", "", false,
       "text_encoding_invalid"},
      {"UTF-16BE lone low surrogate",
       std::string("\xFE\xFF\xDC\x00\x00"
                   "a",
                   6),
       "", "", false, "text_encoding_invalid"},
      {"UTF-16LE high surrogate at the end",
       std::string("\xFF\xFE"
                   "a\0\x3D\xD8",
                   6),
       "", "", false, "text_encoding_invalid"},
      {"two bytes EF BB are no mark", "\xEF\xBB", "\xC3\xAF\xC2\xBB", "windows-1252", false},
  };
  CommandHarness harness;
  const std::string path = harness.temp().file("doc.md");
  for (const auto& c : cases) {
    write_bytes(path, c.bytes);
    auto reply = harness.call("read_text_file", {{"path", path}});
    if (!c.error.empty()) {
      ASSERT_FALSE(reply.ok()) << c.label;
      EXPECT_EQ(reply.error(), c.error) << c.label;
      continue;
    }
    ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
    EXPECT_EQ((*reply)["content"], c.content) << c.label;
    EXPECT_EQ((*reply)["encoding"], (Json{{"name", c.name}, {"bom", c.bom}})) << c.label;
    EXPECT_TRUE((*reply)["fileIdentity"].is_string()) << c.label;
  }
}

TEST(ReadTextFileTest, ReplyMembersComeInOrder) {
  CommandHarness harness;
  const std::string path = harness.temp().file("a.md");
  write_bytes(path, "x");
  auto reply = harness.call("read_text_file", {{"path", path}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ(reply->dump().substr(0, 45), R"({"content":"x","encoding":{"name":"UTF-8","bo)");
  auto text = harness.call("read_file", {{"path", path}});
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, Json("x"));
}

// Paragraphs long enough for the detector, each written in its encoding.
struct LegacyParagraph {
  std::string encoding;
  std::string text;
};

const LegacyParagraph kParagraphs[] = {
    {"GBK",
     "这是一个用于测试的中文段落。编辑器应当能够识别文件的编码，并在保存时保持原有的字节不变。"
     "我们在这里写下足够多的文字，让检测器有充分的依据做出判断。简体中文的文档常常使用国标编码，"
     "例如在较早的视窗系统中保存的笔记和说明文件。"},
    {"Shift_JIS",
     "これはテスト用の日本語の段落です。エディターはファイルの文字コードを正しく判別し、"
     "保存するときには元のバイト列をそのまま保たなければなりません。古いウィンドウズで作られた"
     "メモや説明書きには、シフトJISで保存されたものがたくさんあります。"},
    {"EUC-KR",
     "이것은 시험용 한국어 문단입니다. 편집기는 파일의 인코딩을 올바르게 판별하고, 저장할 때에는 "
     "원래의 바이트를 그대로 유지해야 합니다. 오래된 윈도우에서 만든 메모와 설명서는 흔히 이 "
     "인코딩으로 저장되어 있습니다."},
    {"Big5",
     "這是一個用於測試的繁體中文段落。編輯器應當能夠辨識檔案的編碼，並在儲存時保持原有的位元組不變"
     "。"
     "我們在這裡寫下足夠多的文字，讓偵測器有充分的依據做出判斷。臺灣與香港的舊文件常常使用這種編碼"
     "。"},
    {"windows-1251",
     "Это тестовый абзац на русском языке. Редактор должен правильно определить кодировку файла "
     "и при сохранении оставить исходные байты без изменений. Старые заметки и описания, созданные "
     "в Windows, часто хранятся именно в этой кодировке."},
    {"windows-1252",
     "Ceci est un paragraphe de d\xC3\xA9monstration \xC3\xA9"
     "crit en fran\xC3\xA7"
     "ais. "
     "L\xE2\x80\x99\xC3\xA9"
     "diteur doit reconna\xC3\xAEtre l\xE2\x80\x99"
     "encodage du fichier "
     "et, \xC3\xA0 l\xE2\x80\x99"
     "enregistrement, garder les m\xC3\xAAmes octets. "
     "Les notes cr\xC3\xA9\xC3\xA9"
     "es sous Windows utilisent souvent cet encodage : "
     "\xC2\xAB guillemets \xC2\xBB, \xE2\x80\x9C"
     "citations\xE2\x80\x9D"
     ", 20 \xE2\x82\xAC."},
};

TEST(ReadTextFileTest, LegacyParagraphsReadWithTheirStandardNameAndSaveBackUnchanged) {
  CommandHarness harness;
  for (const auto& paragraph : kParagraphs) {
    const std::string path = harness.temp().file(paragraph.encoding + ".md");
    auto bytes = encode_legacy_text(paragraph.encoding, paragraph.text);
    ASSERT_TRUE(bytes.ok()) << paragraph.encoding;
    write_bytes(path, *bytes);

    auto read = harness.call("read_text_file", {{"path", path}});
    ASSERT_TRUE(read.ok()) << paragraph.encoding << ": " << read.error();
    EXPECT_EQ((*read)["content"], paragraph.text) << paragraph.encoding;
    EXPECT_EQ((*read)["encoding"], (Json{{"name", paragraph.encoding}, {"bom", false}}))
        << paragraph.encoding;

    auto saved = harness.call("write_text_file", {{"path", path},
                                                  {"content", (*read)["content"]},
                                                  {"encoding", (*read)["encoding"]},
                                                  {"expectedContent", (*read)["content"]}});
    ASSERT_TRUE(saved.ok()) << paragraph.encoding << ": " << saved.error();
    EXPECT_EQ(testing::read_bytes(path), *bytes) << paragraph.encoding;
  }
}

TEST(ReadTextFileTest, Gb18030IsNamedOnlyWhenGbkWouldChangeTheBytes) {
  CommandHarness harness;
  const std::string base = kParagraphs[0].text;
  struct Case {
    std::string label;
    std::string extra;  // appended to the GBK paragraph, as gb18030 text
    std::string name;
  } cases[] = {
      {"plain GBK", "", "GBK"},
      {"a four-byte character", "\xF0\xA0\x80\x80", "gb18030"},
      {"the euro sign as A2 E3", "\xE2\x82\xAC", "gb18030"},
  };
  for (const auto& c : cases) {
    auto bytes = encode_legacy_text("gb18030", base + c.extra);
    ASSERT_TRUE(bytes.ok()) << c.label;
    const std::string path = harness.temp().file("gb.md");
    write_bytes(path, *bytes);
    auto read = harness.call("read_text_file", {{"path", path}});
    ASSERT_TRUE(read.ok()) << c.label << ": " << read.error();
    EXPECT_EQ((*read)["encoding"]["name"], c.name) << c.label;
    auto saved = harness.call(
        "write_text_file",
        {{"path", path}, {"content", (*read)["content"]}, {"encoding", (*read)["encoding"]}});
    ASSERT_TRUE(saved.ok()) << c.label;
    EXPECT_EQ(hex_of(testing::read_bytes(path)), hex_of(*bytes)) << c.label;
  }
}

TEST(ReadTextFileTest, ErrorsOfMissingPathsAndFolders) {
  CommandHarness harness;
  for (const char* command : {"read_text_file", "read_file"}) {
    auto missing = harness.call(command, {{"path", harness.temp().file("nope.md")}});
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "file_not_found") << command;
    auto folder = harness.call(command, {{"path", harness.temp().path().string()}});
    ASSERT_FALSE(folder.ok());
    EXPECT_EQ(folder.error(), "Is a directory (os error 21)") << command;
  }
  auto bad_args = harness.call("read_text_file", {{"path", 5}});
  ASSERT_FALSE(bad_args.ok());
  EXPECT_EQ(bad_args.error(),
            "invalid args `path` for command `read_text_file`: invalid type: integer `5`, "
            "expected a string");
}

TEST(FileIdentityTest, IsDeviceAndInodeHalvesInLowerCaseHex) {
  CommandHarness harness;
  const std::string path = harness.temp().file("id.md");
  write_bytes(path, "");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  char expected[80];
  std::snprintf(expected, sizeof expected, "unix:%llx:%llx:%llx",
                static_cast<unsigned long long>(info.st_dev),
                static_cast<unsigned long long>(static_cast<std::uint64_t>(info.st_ino) >> 32),
                static_cast<unsigned long long>(info.st_ino & 0xFFFFFFFFu));
  auto reply = harness.call("read_text_file", {{"path", path}});
  ASSERT_TRUE(reply.ok());
  EXPECT_EQ((*reply)["fileIdentity"], expected);
}

class FindRenamedFileTest : public ::testing::Test {
 protected:
  std::string identity_of(const std::string& path) {
    auto reply = harness.call("read_text_file", {{"path", path}});
    EXPECT_TRUE(reply.ok()) << path;
    return reply.ok() ? (*reply)["fileIdentity"].get<std::string>() : "";
  }
  Reply find(const std::string& path, const std::string& identity) {
    return harness.call("find_renamed_file", {{"path", path}, {"identity", identity}});
  }
  std::string folder() const { return harness.temp().file("docs"); }
  std::string file(const std::string& name) const { return folder() + "/" + name; }

  CommandHarness harness;
};

TEST_F(FindRenamedFileTest, FindsAFileRenamedInsideItsFolder) {
  write_bytes(file("old.md"), "text");
  write_bytes(file("other.md"), "other");
  fs::create_directories(folder() + "/sub");
  const std::string identity = identity_of(file("old.md"));
  fs::rename(file("old.md"), file("new.md"));
  auto reply = find(file("old.md"), identity);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json(file("new.md")));
}

TEST_F(FindRenamedFileTest, AnswersNullWhenTheFileCannotBeFoundUnambiguously) {
  write_bytes(file("old.md"), "text");
  const std::string identity = identity_of(file("old.md"));

  // Still there: nothing was renamed, even with a hard link beside it.
  fs::create_hard_link(file("old.md"), file("link.md"));
  EXPECT_EQ(find(file("old.md"), identity).value(), Json(nullptr)) << "old path exists";

  // Gone, and two names in the folder carry the identity.
  fs::rename(file("old.md"), file("renamed.md"));
  EXPECT_EQ(find(file("old.md"), identity).value(), Json(nullptr)) << "two hard links";

  // Moved to another folder.
  fs::remove(file("link.md"));
  fs::create_directories(harness.temp().file("elsewhere"));
  fs::rename(file("renamed.md"), harness.temp().file("elsewhere/renamed.md"));
  EXPECT_EQ(find(file("old.md"), identity).value(), Json(nullptr)) << "moved away";

  // Comparison is exact: upper-case hex never matches.
  fs::rename(harness.temp().file("elsewhere/renamed.md"), file("back.md"));
  std::string upper = identity;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper != identity) {
    EXPECT_EQ(find(file("old.md"), upper).value(), Json(nullptr)) << "upper case";
  }
  EXPECT_EQ(find(file("old.md"), identity).value(), Json(file("back.md"))) << "found again";

  // A folder that is gone.
  EXPECT_EQ(find(harness.temp().file("gone/old.md"), identity).value(), Json(nullptr));
}

TEST_F(FindRenamedFileTest, SkipsSymbolicLinksAndFifos) {
  write_bytes(file("target.md"), "text");
  const std::string identity = identity_of(file("target.md"));
  fs::rename(file("target.md"), harness.temp().file("target.md"));
  fs::create_symlink(harness.temp().file("target.md"), file("link.md"));
  ASSERT_EQ(::mkfifo(file("pipe").c_str(), 0600), 0);
  EXPECT_EQ(find(file("target.md"), identity).value(), Json(nullptr));
}

}  // namespace
}  // namespace vorlane
