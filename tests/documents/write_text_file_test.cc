// write_text_file, write_file and write_binary through the dispatcher, on
// real files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "core/process_signals.h"
#include "documents/content_hash.h"
#include "documents/save.h"
#include "documents/save_journal_settlement.h"
#include "documents/text_versions.h"
#include "documents_test_support.h"
#include "support/child_process.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::hex_of;
using testing::mode_of;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

Json save_args(const std::string& path, const std::string& content, const std::string& name,
               bool bom) {
  return {{"path", path}, {"content", content}, {"encoding", {{"name", name}, {"bom", bom}}}};
}

// The files a save left in the journal folder and the temporary folder
// (none after a save that ended, however it ended).
std::vector<std::string> leftovers(const CommandHarness& harness) {
  std::vector<std::string> names = names_in(harness.paths().temp_dir);
  const fs::path journals = fs::path(harness.paths().state_dir) / "save-journal";
  if (fs::exists(journals)) {
    for (const std::string& name : names_in(journals)) names.push_back(name);
  }
  return names;
}

struct EncodeCase {
  std::string name;
  bool bom;
  std::string content;
  std::string bytes;  // expected file contents, or the error when `error` is set
  bool error = false;
};

TEST(WriteTextFileTest, EncodesByNameAndMark) {
  const EncodeCase cases[] = {
      {"UTF-8", false, "h\xC3\xA9", "h\xC3\xA9"},
      {"Utf8", true, "h\xC3\xA9", "\xEF\xBB\xBFh\xC3\xA9"},
      {"utf-16le", true, "a\xF0\x9F\x98\x80",
       std::string("\xFF\xFE"
                   "a\0\x3D\xD8\x00\xDE",
                   8)},
      {"UTF-16LE", false, "a", std::string("a\0", 2)},
      {"UTF16BE", true, "a", std::string("\xFE\xFF\0a", 4)},
      {"utf16le", false, "a", std::string("a\0", 2)},
      {"utf-16be", false, "a", std::string("\0a", 2)},
      // Labels: padding and case do not matter, and a mark is never written.
      {"GBK", true, "\xE4\xB8\xAD", "\xD6\xD0"},
      {" gbk\t", false, "\xE4\xB8\xAD", "\xD6\xD0"},
      {"LATIN1", true, "\xC3\xA9", "\xE9"},
      {"sjis", false, "\xE6\x97\xA5", "\x93\xFA"},
      {"gb18030", false, "\xF0\x9F\x98\x80", "\x94\x39\xFC\x36"},
      {"x-user-defined", false, "a\xEF\x9E\x80", "a\x80"},
      // Labels whose output encoding is UTF-8.
      {"UTF-16", true, "a\xC3\xA9", "a\xC3\xA9"},
      {" UTF-8 ", true, "a", "a"},
      {"unicodefffe", true, "a", "a"},
      {"iso-2022-kr", false, "a", "a"},
      // Failures leave the file as it was.
      {"utf-7", false, "a", "text_encoding_invalid", true},
      {"", false, "a", "text_encoding_invalid", true},
      {"UTF-16LE-BOM", false, "a", "text_encoding_invalid", true},
      {"Shift_JIS", false, "\xF0\x9F\x98\x80", "text_encoding_unrepresentable", true},
      {"Shift_JIS", false,
       "a\xC2\xAD"
       "b",
       "text_encoding_unrepresentable", true},
      {"windows-1252", false, "\xE4\xB8\xAD", "text_encoding_unrepresentable", true},
      {"GBK", false, "\xF0\x9F\x98\x80", "text_encoding_unrepresentable", true},
  };
  CommandHarness harness;
  const std::string path = harness.temp().file("doc.txt");
  for (const auto& c : cases) {
    const std::string label = "{\"" + c.name + "\", " + (c.bom ? "true" : "false") + "}";
    write_bytes(path, "old bytes");
    auto reply = harness.call("write_text_file", save_args(path, c.content, c.name, c.bom));
    if (c.error) {
      ASSERT_FALSE(reply.ok()) << label;
      EXPECT_EQ(reply.error(), c.bytes) << label;
      EXPECT_EQ(read_bytes(path), "old bytes") << label;
    } else {
      ASSERT_TRUE(reply.ok()) << label << ": " << reply.error();
      EXPECT_EQ(hex_of(read_bytes(path)), hex_of(c.bytes)) << label;
    }
  }
}

TEST(WriteTextFileTest, EncodingArgumentIsAnObjectOrATwoElementArray) {
  CommandHarness harness;
  const std::string path = harness.temp().file("a.md");
  auto as_array = harness.call_text(
      "write_text_file", R"({"path":")" + path + R"(","content":"x","encoding":["UTF-8",true]})");
  ASSERT_TRUE(as_array.ok()) << as_array.error();
  EXPECT_EQ(read_bytes(path), "\xEF\xBB\xBFx");
  auto short_array = harness.call_text(
      "write_text_file", R"({"path":")" + path + R"(","content":"x","encoding":["UTF-8"]})");
  ASSERT_FALSE(short_array.ok());
  EXPECT_EQ(short_array.error(),
            "invalid args `encoding` for command `write_text_file`: invalid length 1, expected "
            "struct TextEncoding with 2 elements");
}

class ConflictTest : public ::testing::Test {
 protected:
  void SetUp() override { write_bytes(path, "hello"); }
  Reply save(const std::string& content, const Json& expected) {
    Json args = save_args(path, content, "UTF-8", false);
    if (!expected.is_discarded()) args["expectedContent"] = expected;
    return harness.call("write_text_file", args);
  }
  // No journal is left behind.
  void expect_no_backup() { EXPECT_EQ(leftovers(harness), std::vector<std::string>{}); }

  CommandHarness harness;
  std::string path = harness.temp().file("docs/note.md");
  const Json absent = Json(Json::value_t::discarded);
};

TEST_F(ConflictTest, EqualAbsentOrNullExpectedContentSaves) {
  struct Case {
    std::string label;
    Json expected;
  } cases[] = {{"equal", "hello"}, {"absent", absent}, {"null", nullptr}};
  for (const auto& c : cases) {
    write_bytes(path, "hello");
    auto reply = save("new text", c.expected);
    ASSERT_TRUE(reply.ok()) << c.label << ": " << reply.error();
    EXPECT_EQ(read_bytes(path), "new text") << c.label;
  }
  expect_no_backup();
}

TEST_F(ConflictTest, DifferentTextIsRefusedAndNothingChanges) {
  auto reply = save("new text", "hello!");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "file_changed");
  EXPECT_EQ(read_bytes(path), "hello");
  expect_no_backup();
}

TEST_F(ConflictTest, TheFileIsDecodedByItsOwnEncodingAndMark) {
  // Another program added a mark, or converted the file to UTF-16: same
  // text, so the save goes through.
  write_bytes(path, "\xEF\xBB\xBFhello");
  EXPECT_TRUE(save("one", "hello").ok());
  write_bytes(path, std::string("\xFF\xFEh\0e\0l\0l\0o\0", 12));
  EXPECT_TRUE(save("two", "hello").ok());
  EXPECT_EQ(read_bytes(path), "two");
  // A file that no longer decodes.
  write_bytes(path, "\xEF\xBB\xBF\xFF");
  auto reply = save("three", "hello");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "text_encoding_invalid");
}

TEST_F(ConflictTest, MissingFileWithExpectedContentIsNotFoundAndNothingIsCreated) {
  path = harness.temp().file("gone/note.md");
  auto reply = save("text", "hello");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "file_not_found");
  EXPECT_FALSE(fs::exists(harness.temp().file("gone")));
}

// A long document's save names the text it expects by the version the
// read or the save before gave it, instead of sending the text again.
TEST(WriteTextFileTest, AnExpectedVersionStandsForTheTextReadOrSavedUnderIt) {
  CommandHarness harness;
  const std::string path = harness.temp().file("long.md");
  const std::string long_text(kVersionedTextBytes, 'a');
  write_bytes(path, long_text);
  auto save = [&](const std::string& content, const Json& expected_version,
                  const std::string& version) {
    Json args = save_args(path, content, "UTF-8", false);
    args["expectedVersion"] = expected_version;
    if (!version.empty()) args["textVersion"] = version;
    return harness.call("write_text_file", args);
  };
  ASSERT_TRUE(harness.call("read_text_file", {{"path", path}, {"textVersion", "read-1"}}).ok());

  // The text read, then the text saved under "save-1".
  ASSERT_TRUE(save(long_text + "b", "read-1", "save-1").ok());
  ASSERT_TRUE(save(long_text + "c", "save-1", "").ok());
  EXPECT_EQ(read_bytes(path), long_text + "c");

  // Versions of texts no longer there, or never named, save nothing.
  const struct {
    Json version;
    std::string error;
  } refused[] = {
      {"save-1", "file_changed"}, {"read-1", "file_changed"}, {"never", "text_version_unknown"}};
  for (const auto& c : refused) {
    auto reply = save("lost", c.version, "");
    ASSERT_FALSE(reply.ok()) << c.version;
    EXPECT_EQ(reply.error(), c.error) << c.version;
  }
  EXPECT_EQ(read_bytes(path), long_text + "c");

  // The same text in another encoding and mark still is that text.
  write_bytes(path, "\xEF\xBB\xBF" + long_text);
  ASSERT_TRUE(harness.call("read_text_file", {{"path", path}, {"textVersion", "read-2"}}).ok());
  write_bytes(path, long_text);
  EXPECT_TRUE(save("short", "read-2", "").ok());

  // A short text read is not kept: its save sends the text itself.
  ASSERT_TRUE(harness.call("read_text_file", {{"path", path}, {"textVersion", "read-3"}}).ok());
  EXPECT_EQ(save("other", "read-3", "").error(), "text_version_unknown");
  EXPECT_EQ(read_bytes(path), "short");
}

// The version a save names its text by is the hash of the text, not of the
// bytes written: in any encoding, for a new file and one saved in place, a
// long text (hashed beside the save) and a short one.
TEST(WriteTextFileTest, ASavedVersionStandsForTheTextInEveryEncoding) {
  CommandHarness harness;
  const struct {
    std::string encoding;
    bool bom;
    std::size_t length;
  } cases[] = {
      {"UTF-8", false, 6u << 20}, {"UTF-8", true, 6u << 20},  {"UTF-16LE", true, 6u << 20},
      {"GBK", false, 2u << 20},   {"UTF-16", true, 5u << 20}, {"UTF-8", false, 1000},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encoding + (c.bom ? " with a mark, " : ", ") + std::to_string(c.length));
    const std::string path = harness.temp().file("doc-" + std::to_string(++n) + ".md");
    const std::string text = std::string(c.length, 'a') + "\n";
    for (const bool exists : {false, true}) {
      Json args = save_args(path, text + (exists ? "again" : ""), c.encoding, c.bom);
      args["textVersion"] = exists ? "in-place" : "new";
      ASSERT_TRUE(harness.call("write_text_file", args).ok()) << exists;
      Json next = save_args(path, "next", "UTF-8", false);
      next["expectedVersion"] = exists ? "in-place" : "new";
      const Reply reply = harness.call("write_text_file", next);
      ASSERT_TRUE(reply.ok()) << reply.error();
      ::unlink(path.c_str());
      if (!exists) write_bytes(path, "");  // saved over in place next
    }
  }
}

TEST(WriteTextFileTest, NewDocumentIsCreatedWithItsFoldersThroughATemporaryFile) {
  CommandHarness harness;
  const mode_t old_umask = ::umask(022);
  const std::string path = harness.temp().file("a/b/new.md");
  auto reply = harness.call("write_text_file", save_args(path, "# New", "UTF-8", false));
  ::umask(old_umask);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(read_bytes(path), "# New");
  EXPECT_EQ(names_in(harness.temp().file("a/b")), std::vector<std::string>{"new.md"});
  EXPECT_EQ(mode_of(path), 0644u);
  auto read = harness.call("read_text_file", {{"path", path}});
  EXPECT_EQ(*reply, (*read)["fileIdentity"]) << "the reply is the new file's identity";
}

TEST(WriteTextFileTest, InPlaceSaveKeepsIdentityModeAndLinksAndCutsALongerOldText) {
  CommandHarness harness;
  const std::string path = harness.temp().file("doc.md");
  write_bytes(path, "a much longer old text");
  ::chmod(path.c_str(), 0640);
  const std::string link = harness.temp().file("link.md");
  fs::create_symlink(path, link);
  auto before = harness.call("read_text_file", {{"path", link}});
  ASSERT_TRUE(before.ok());

  auto reply = harness.call("write_text_file", save_args(link, "short", "UTF-8", false));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, (*before)["fileIdentity"]);
  EXPECT_EQ(read_bytes(path), "short");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(mode_of(path), 0640u);
  EXPECT_EQ(leftovers(harness), std::vector<std::string>{}) << "the journal is deleted";
  EXPECT_EQ(mode_of(harness.paths().state_dir + "/save-journal"), 0700u);
}

TEST(WriteTextFileTest, OnlyRegularFilesAreSavedInPlace) {
  // A device or FIFO would take the new bytes (or none) and never give the
  // old ones back; /dev/full used to fill the temporary folder first.
  CommandHarness harness;
  const std::string fifo = harness.temp().file("pipe.md");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::string& path : {fifo, std::string("/dev/null"), std::string("/dev/full")}) {
    for (const Json& expected : {Json(nullptr), Json("")}) {
      Json args = save_args(path, "text", "UTF-8", false);
      args["expectedContent"] = expected;
      auto reply = harness.call("write_text_file", args);
      ASSERT_FALSE(reply.ok()) << path;
      EXPECT_EQ(reply.error(), "not_a_regular_file") << path;
    }
  }
  struct stat info {};
  ASSERT_EQ(::lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_EQ(leftovers(harness), std::vector<std::string>{});
}

TEST(WriteTextFileTest, TheKernelsOwnFileSystemsHoldNoDocument) {
  // /proc and /sys show their files' sizes as 0 or a page whatever they
  // hold, and take no new files: a save there says so, whether the name is
  // new or one of their files (which a process may even write, as
  // /proc/self/comm), and changes nothing.
  CommandHarness harness;
  const std::string comm = read_bytes("/proc/self/comm");
  const std::string link = harness.temp().file("comm-link.md");
  fs::create_symlink("/proc/self/comm", link);
  for (const std::string& path :
       {std::string("/proc/self/comm"), link, std::string("/proc/self/new-document.md"),
        std::string("/sys/kernel/new-document.md")}) {
    for (const Json& expected : {Json(nullptr), Json(comm)}) {
      Json args = save_args(path, "renamed\n", "UTF-8", false);
      args["expectedContent"] = expected;
      auto reply = harness.call("write_text_file", args);
      ASSERT_FALSE(reply.ok()) << path;
      EXPECT_EQ(reply.error(), "system_file_system") << path;
    }
  }
  EXPECT_EQ(read_bytes("/proc/self/comm"), comm);
  EXPECT_EQ(leftovers(harness), std::vector<std::string>{});
}

TEST(WriteTextFileTest, FolderAndUnwritableFileFailWithTheSystemText) {
  CommandHarness harness;
  auto folder = harness.call("write_text_file",
                             save_args(harness.temp().path().string(), "x", "UTF-8", false));
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.error(), "Is a directory (os error 21)");
}

// Runs `save` in a child process whose file-size limit is `limit` bytes, so
// that writes beyond it fail part-way with EFBIG; gives the reply's error.
std::string save_with_file_size_limit(CommandHarness& harness, const Json& args, rlim_t limit) {
  const testing::ChildOutcome child = testing::run_in_child([&] {
    // As the program does at start: without it the signal kills the child.
    ignore_file_size_signal();
    const rlimit size_limit{limit, limit};
    ::setrlimit(RLIMIT_FSIZE, &size_limit);
    Reply reply = harness.call("write_text_file", args);
    return reply.ok() ? std::string("ok") : reply.error();
  });
  EXPECT_TRUE(child.exited);
  return child.text;
}

TEST(WriteTextFileTest, AWriteThatFailsPartWayIsRolledBackFromTheJournal) {
  CommandHarness harness;
  const std::string path = harness.temp().file("doc.md");
  const std::string old_text = "the user's earlier text\n";
  write_bytes(path, old_text);
  const std::string long_text(64 * 1024, 'x');
  const std::string error =
      save_with_file_size_limit(harness, save_args(path, long_text, "UTF-8", false), 4096);
  EXPECT_EQ(error, "File too large (os error 27)");
  EXPECT_EQ(read_bytes(path), old_text);
  EXPECT_EQ(leftovers(harness), std::vector<std::string>{}) << "the journal is deleted";
}

TEST(WriteTextFileTest, AFailedRestoreKeepsTheJournalNamesItAndTheNextStartRestoresFromIt) {
  testing::TempDir dir;
  const SaveJournalFolders folders{dir.file("state \"quoted\"/save-journal"), dir.file("tmp")};
  fs::create_directories(folders.fallback);
  const std::string path = dir.file("doc.md");
  write_bytes(path, "old");
  SaveTestHooks faults{"Input/output error (os error 5)", "No space left on device (os error 28)",
                       nullptr};
  auto reply = save_text_file(path, "new", {"UTF-8", false}, std::nullopt, folders, &faults);
  ASSERT_FALSE(reply.ok());
  const auto journals = names_in(folders.preferred);
  ASSERT_EQ(journals.size(), 1u);
  const std::string journal = folders.preferred + "/" + journals[0];
  EXPECT_TRUE(journals[0].starts_with("vorlane-save-journal.vorlane-" + std::to_string(::getpid())))
      << journals[0];
  EXPECT_TRUE(journals[0].ends_with(".journal")) << journals[0];
  EXPECT_EQ(reply.error(),
            "Input/output error (os error 5); rollback failed: No space left on device (os error "
            "28); original backup: \"" +
                dir.file("state \\\"quoted\\\"/save-journal") + "/" + journals[0] + "\"");
  const std::string journal_bytes = read_bytes(journal);
  EXPECT_EQ(journal_bytes.rfind("\n\nold"), journal_bytes.size() - 5 - kPieceHashBytes)
      << "the old bytes follow the header, the new text's piece hashes follow them";
  EXPECT_EQ(mode_of(journal), 0600u) << "a private document's journal stays private";

  // The document holds the new text while the journal says the save
  // failed: the next start writes the old text back.
  const auto settled = settle_save_journals(folders);
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].outcome, JournalOutcome::kRestored);
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(names_in(folders.preferred), std::vector<std::string>{});
}

TEST(WriteTextFileTest, ARestoredSaveRepliesTheWriteFailureAlone) {
  testing::TempDir dir;
  const std::string path = dir.file("doc.md");
  write_bytes(path, "old text");
  SaveTestHooks faults{"Input/output error (os error 5)", "", nullptr};
  auto reply = save_text_file(path, "new", {"UTF-8", false}, std::nullopt,
                              {dir.file("journals"), dir.file("")}, &faults);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Input/output error (os error 5)");
  EXPECT_EQ(read_bytes(path), "old text");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"doc.md", "journals"}));
  EXPECT_EQ(names_in(dir.file("journals")), std::vector<std::string>{});
}

TEST(WriteFileTest, WritesUtf8ThroughATemporaryFileAndKeepsTheMode) {
  CommandHarness harness;
  const std::string path = harness.temp().file("out/export.html");
  auto created = harness.call("write_file", {{"path", path}, {"content", "<p>\xC3\xA9</p>"}});
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(*created, Json(nullptr));
  ::chmod(path.c_str(), 0600);
  ASSERT_TRUE(harness.call("write_file", {{"path", path}, {"content", "two"}}).ok());
  EXPECT_EQ(read_bytes(path), "two");
  EXPECT_EQ(mode_of(path), 0600u);
  EXPECT_EQ(names_in(harness.temp().file("out")), std::vector<std::string>{"export.html"});
  auto root = harness.call("write_file", {{"path", "/"}, {"content", "x"}});
  ASSERT_FALSE(root.ok());
  EXPECT_EQ(root.error(), "parent_directory_missing");
}

TEST(WriteBinaryTest, CreatesNewFilesOnlyAndNeverTouchesAnExistingOne) {
  CommandHarness harness;
  const std::string path = harness.temp().file("doc/.vorlane-assets/image-1.png");
  auto created = harness.call("write_binary", {{"path", path}, {"data", {137, 80, 0, 255}}});
  ASSERT_TRUE(created.ok()) << created.error();
  EXPECT_EQ(read_bytes(path), std::string("\x89P\0\xFF", 4));

  auto again = harness.call("write_binary", {{"path", path}, {"data", {1}}});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), "file_exists");
  EXPECT_EQ(read_bytes(path), std::string("\x89P\0\xFF", 4));

  const std::string dangling = harness.temp().file("dangling.png");
  fs::create_symlink(harness.temp().file("nowhere.png"), dangling);
  auto through_link = harness.call("write_binary", {{"path", dangling}, {"data", {1}}});
  ASSERT_FALSE(through_link.ok());
  EXPECT_EQ(through_link.error(), "file_exists");
  EXPECT_FALSE(fs::exists(harness.temp().file("nowhere.png")));

  auto bad_byte =
      harness.call("write_binary", {{"path", harness.temp().file("b")}, {"data", {256}}});
  ASSERT_FALSE(bad_byte.ok());
  EXPECT_TRUE(bad_byte.error().starts_with("invalid args `data` for command `write_binary`"))
      << bad_byte.error();
}

}  // namespace
}  // namespace vorlane
