// The save journal: a save killed at chosen moments and settled at the next
// start, the journal's own format and folders, the settlement's kept cases,
// and two saves of one file at once.
#include "documents/save_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "base/unique_fd.h"
#include "documents/content_hash.h"
#include "documents/file_lock.h"
#include "documents/save.h"
#include "documents/save_journal_settlement.h"
#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

// `lines` numbered lines starting with `word`, so that any mix of two texts
// differs from both.
std::string numbered_text(const std::string& word, int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += word + " line " + std::to_string(i) + "\n";
  return text;
}

// Every file in the journal folders.
std::vector<std::string> journal_leftovers(const SaveJournalFolders& folders) {
  std::vector<std::string> names;
  for (const std::string& folder : {folders.preferred, folders.fallback}) {
    if (!fs::exists(folder)) continue;
    for (const std::string& name : names_in(folder)) names.push_back(name);
  }
  return names;
}

std::vector<JournalOutcome> outcomes_of(const std::vector<SettledJournal>& settled) {
  std::vector<JournalOutcome> outcomes;
  for (const SettledJournal& journal : settled) outcomes.push_back(journal.outcome);
  return outcomes;
}

class SaveJournalTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(folders.fallback); }

  testing::TempDir dir;
  SaveJournalFolders folders{dir.file("state/save-journal"), dir.file("tmp")};
  std::string path = dir.file("doc.md");
};

// ---- a save killed part-way, then the next start ----

struct KillCase {
  const char* label;
  SaveStage stage;
  int new_lines;  // the old text has 20,000 lines
  bool document_is_new;
  std::vector<JournalOutcome> settled;
};

TEST_F(SaveJournalTest, ASaveKilledAtAnyStageIsSettledToTheOldOrTheNewTextNeverAMix) {
  const KillCase cases[] = {
      {"journal written, not committed",
       SaveStage::kJournalWritten,
       5000,
       false,
       {JournalOutcome::kUnfinishedRemoved}},
      {"journal committed, document untouched",
       SaveStage::kJournalCommitted,
       5000,
       false,
       {JournalOutcome::kRestored}},
      {"half of a shorter text written",
       SaveStage::kRewriteHalfway,
       5000,
       false,
       {JournalOutcome::kRestored}},
      {"half of a longer text written",
       SaveStage::kRewriteHalfway,
       60000,
       false,
       {JournalOutcome::kRestored}},
      {"shorter text written and flushed",
       SaveStage::kRewritten,
       5000,
       true,
       {JournalOutcome::kCompleted}},
      {"longer text written and flushed",
       SaveStage::kRewritten,
       60000,
       true,
       {JournalOutcome::kCompleted}},
      // Past 4 MiB the hashes are made while the journal copies the old
      // bytes, and written into it before it is committed.
      {"long text: journal written, not committed",
       SaveStage::kJournalWritten,
       400000,
       false,
       {JournalOutcome::kUnfinishedRemoved}},
      {"long text: journal committed, document untouched",
       SaveStage::kJournalCommitted,
       400000,
       false,
       {JournalOutcome::kRestored}},
      {"half of a long text written",
       SaveStage::kRewriteHalfway,
       400000,
       false,
       {JournalOutcome::kRestored}},
      {"long text written and flushed",
       SaveStage::kRewritten,
       400000,
       true,
       {JournalOutcome::kCompleted}},
  };
  const std::string old_text = numbered_text("old", 20000);
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string new_text = numbered_text("new", c.new_lines);
    write_bytes(path, old_text);
    ::chmod(path.c_str(), 0640);
    struct stat before {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveTestHooks hooks;
      hooks.at_stage = [&](SaveStage stage) {
        if (stage == c.stage) ::kill(::getpid(), SIGKILL);
      };
      (void)save_text_file(path, new_text, {"UTF-8", false}, old_text, folders, &hooks);
      ::_exit(3);  // the kill did not come
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    if (c.stage == SaveStage::kRewriteHalfway) {
      const std::string torn = read_bytes(path);
      ASSERT_NE(torn, old_text);
      ASSERT_NE(torn, new_text) << "the kill came in the middle of the rewrite";
    }

    const std::vector<SettledJournal> settled = settle_save_journals(folders);
    EXPECT_EQ(outcomes_of(settled), c.settled);
    EXPECT_EQ(read_bytes(path), c.document_is_new ? new_text : old_text);
    EXPECT_EQ(journal_leftovers(folders), std::vector<std::string>{});
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the same file";
    EXPECT_EQ(after.st_mode & 07777, 0640u) << "the same mode";

    // The page hears of the restored saves only.
    const std::optional<Json> payload = interrupted_saves_payload(settled);
    if (c.settled[0] == JournalOutcome::kRestored) {
      ASSERT_TRUE(payload.has_value());
      EXPECT_EQ(*payload,
                Json::parse(R"([{"path":")" + path +
                            R"(","restored":true,"journal":null,"previousVersion":null}])"));
    } else {
      EXPECT_FALSE(payload.has_value());
    }
  }
}

// A long text's hashes are begun before it is encoded when it is saved as
// its own bytes: the journal must hold the hashes of the bytes written, in
// whatever encoding, or a save killed after its flush would not be found
// complete.
TEST_F(SaveJournalTest, ALongSaveKilledAfterItsFlushIsFoundCompleteInEveryEncoding) {
  struct EncodingCase {
    TextEncoding encoding;
    std::string mark;  // what the bytes start with
    bool utf16;
  };
  const EncodingCase cases[] = {
      {{"UTF-8", false}, "", false},
      {{"UTF-8", true}, "\xEF\xBB\xBF", false},
      {{"UTF-16", true}, "", false},  // written as UTF-8, without a mark
      {{"UTF-16LE", false}, "", true},
  };
  const std::string old_text = numbered_text("old", 20000);
  const std::string new_text = numbered_text("new", 400000);
  for (const EncodingCase& c : cases) {
    SCOPED_TRACE(c.encoding.name + (c.encoding.bom ? " with a mark" : ""));
    write_bytes(path, old_text);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SaveTestHooks hooks;
      hooks.at_stage = [](SaveStage stage) {
        if (stage == SaveStage::kRewritten) ::kill(::getpid(), SIGKILL);
      };
      (void)save_text_file(path, new_text, c.encoding, old_text, folders, &hooks);
      ::_exit(3);  // the kill did not come
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    EXPECT_EQ(outcomes_of(settle_save_journals(folders)),
              std::vector<JournalOutcome>{JournalOutcome::kCompleted});
    const std::string saved = read_bytes(path);
    if (c.utf16) {
      EXPECT_EQ(saved.size(), new_text.size() * 2);
    } else {
      EXPECT_EQ(saved, c.mark + new_text);
    }
    EXPECT_EQ(journal_leftovers(folders), std::vector<std::string>{});
  }
}

// A long text that is not UTF-8 is refused, its hashing begun and stopped,
// and nothing touched.
TEST_F(SaveJournalTest, ALongTextThatIsNotUtf8IsRefusedUntouched) {
  write_bytes(path, "old");
  const std::string broken = numbered_text("new", 400000) + "\xFF";
  Result<std::optional<std::string>> saved =
      save_text_file(path, broken, {"UTF-8", false}, std::nullopt, folders);
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error(), "text_encoding_invalid");
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(journal_leftovers(folders), std::vector<std::string>{});
}

// ---- settlement: what is kept, what is left alone ----

// Writes a committed journal for `target` as a save would just before its
// rewrite, and gives its path.
std::string leave_journal(const SaveJournalFolders& folders, const std::string& target,
                          const std::string& new_text) {
  UniqueFd document(::open(target.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  ::fstat(document.get(), &info);
  JournalHeader header{target,
                       static_cast<std::uint64_t>(info.st_ino),
                       static_cast<std::uint64_t>(info.st_size),
                       new_text.size(),
                       content_hash(new_text),
                       true,
                       piece_hashes(new_text)};
  Result<SaveJournal> journal = SaveJournal::begin(folders, header, document.get());
  EXPECT_TRUE(journal.ok()) << journal.error();
  EXPECT_TRUE(journal->commit().ok());
  const std::string journal_path = journal->path();
  journal->keep();
  return journal_path;
}

// Kills a save of `new_text` over `path` (holding `old_text`) half-way
// through its rewrite, leaving a committed journal and a torn document.
void kill_save_halfway(const std::string& path, const std::string& old_text,
                       const std::string& new_text, const SaveJournalFolders& folders) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SaveTestHooks hooks;
    hooks.at_stage = [](SaveStage stage) {
      if (stage == SaveStage::kRewriteHalfway) ::kill(::getpid(), SIGKILL);
    };
    (void)save_text_file(path, new_text, {"UTF-8", false}, old_text, folders, &hooks);
    ::_exit(3);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
}

// Another editor writing in place: same file, new bytes.
void write_in_place(const std::string& path, const std::string& bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  ASSERT_TRUE(fd.valid());
  ASSERT_EQ(::write(fd.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST_F(SaveJournalTest, ADocumentChangedAfterAnInterruptedSaveIsLeftAloneAndTheOldTextKeptBeside) {
  const std::string old_text = numbered_text("old", 20000);
  const std::string new_text = numbered_text("new", 30000);
  struct Case {
    const char* label;
    // What the person does to the torn document before the next start;
    // gives the bytes it then holds ("" when it is gone).
    std::function<std::string(const std::string& torn)> repair;
  };
  const Case cases[] = {
      {"rewritten in place with other text",
       [&](const std::string&) {
         write_in_place(path, "repaired by hand\n");
         return std::string("repaired by hand\n");
       }},
      {"the torn text with one byte changed in its old part",
       [&](const std::string& torn) {
         std::string edited = torn;
         edited[edited.size() - 3] = '#';
         write_in_place(path, edited);
         return edited;
       }},
      {"the torn text with one byte changed in its new part",
       [&](const std::string& torn) {
         std::string edited = torn;
         edited[10] = '#';
         write_in_place(path, edited);
         return edited;
       }},
      {"the torn text with a line added at the end",
       [&](const std::string& torn) {
         write_in_place(path, torn + "one more line\n");
         return torn + "one more line\n";
       }},
      {"the old text with a line added at the end",
       [&](const std::string&) {
         write_in_place(path, old_text + "one more line\n");
         return old_text + "one more line\n";
       }},
      {"replaced by a new file renamed over it",
       [&](const std::string&) {
         write_bytes(dir.file("doc.md.tmp"), "their text");
         fs::rename(dir.file("doc.md.tmp"), path);
         return std::string("their text");
       }},
      {"deleted",
       [&](const std::string&) {
         fs::remove(path);
         return std::string();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes(path, old_text);
    kill_save_halfway(path, old_text, new_text, folders);
    const std::string torn = read_bytes(path);
    ASSERT_NE(torn, old_text);
    const std::string repaired = c.repair(torn);

    const std::vector<SettledJournal> settled = settle_save_journals(folders);
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0].outcome, JournalOutcome::kOldTextKept) << settled[0].reason;
    if (repaired.empty()) {
      EXPECT_FALSE(fs::exists(path));
    } else {
      EXPECT_EQ(read_bytes(path), repaired) << "newer work is never overwritten";
    }
    EXPECT_EQ(names_in(dir.path()),
              (repaired.empty() ? std::vector<std::string>{"state", "tmp"}
                                : std::vector<std::string>{"doc.md", "state", "tmp"}))
        << "nothing is put in the document's folder";

    // The old text sits beside the journal, which is gone.
    const std::string copy = settled[0].previous_version;
    EXPECT_EQ(fs::path(copy).parent_path(), fs::path(folders.preferred));
    EXPECT_TRUE(fs::path(copy).filename().string().starts_with("doc.before-interrupted-save-"))
        << copy;
    EXPECT_EQ(fs::path(copy).extension(), ".md");
    EXPECT_EQ(read_bytes(copy), old_text);
    EXPECT_EQ(testing::mode_of(copy), 0600u);
    EXPECT_EQ(names_in(folders.preferred), std::vector<std::string>{fs::path(copy).filename()})
        << "the journal is removed once its document is settled";
    const std::optional<Json> payload = interrupted_saves_payload(settled);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(*payload, Json::array({{{"path", path},
                                      {"restored", false},
                                      {"journal", nullptr},
                                      {"previousVersion", copy}}}));
    EXPECT_EQ(settle_save_journals(folders).size(), 0u) << "settled once";
    fs::remove(copy);
  }
}

TEST_F(SaveJournalTest, OldTextKeptBesideNeverReplacesAnEarlierCopy) {
  write_bytes(path, "first old");
  leave_journal(folders, path, "first new");
  ::unlink(path.c_str());
  const std::vector<SettledJournal> first = settle_save_journals(folders);
  write_bytes(path, "second old");
  leave_journal(folders, path, "second new");
  ::unlink(path.c_str());
  const std::vector<SettledJournal> second = settle_save_journals(folders);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(second.size(), 1u);
  ASSERT_NE(first[0].previous_version, second[0].previous_version);
  EXPECT_EQ(read_bytes(first[0].previous_version), "first old");
  EXPECT_EQ(read_bytes(second[0].previous_version), "second old");
}

TEST_F(SaveJournalTest, ADamagedJournalIsKeptAndLeavesTheDocumentAlone) {
  write_bytes(path, "whatever is there");
  const std::string journal = leave_journal(folders, path, "new");
  // Cut short: the length in the header no longer matches.
  fs::resize_file(journal, fs::file_size(journal) - 3);
  const std::vector<SettledJournal> settled = settle_save_journals(folders);
  ASSERT_EQ(settled.size(), 1u);
  EXPECT_EQ(settled[0].outcome, JournalOutcome::kKept);
  EXPECT_EQ(settled[0].reason, "save journal is damaged");
  EXPECT_EQ(read_bytes(path), "whatever is there");
  EXPECT_TRUE(fs::exists(journal));
}

TEST_F(SaveJournalTest, AJournalOrDocumentHeldByARunningSaveIsLeftAlone) {
  write_bytes(path, "old");
  const std::string journal = leave_journal(folders, path, "new");
  {
    // Another instance is saving: it holds its journal.
    UniqueFd held(::open(journal.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(*lock_whole_file(held.get(), false), LockOutcome::kLocked);
    EXPECT_EQ(outcomes_of(settle_save_journals(folders)),
              std::vector<JournalOutcome>{JournalOutcome::kInUse});
  }
  {
    // ... or the document (a save of its own, with another journal).
    UniqueFd held(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_EQ(*lock_whole_file(held.get(), false), LockOutcome::kLocked);
    EXPECT_EQ(outcomes_of(settle_save_journals(folders)),
              std::vector<JournalOutcome>{JournalOutcome::kInUse});
  }
  EXPECT_TRUE(fs::exists(journal));
  EXPECT_EQ(outcomes_of(settle_save_journals(folders)),
            std::vector<JournalOutcome>{JournalOutcome::kRestored});
}

TEST_F(SaveJournalTest, OnlyJournalShapedRegularFilesAreSettled) {
  // Look-alike names in the shared temporary folder are not journals.
  for (const std::string name :
       {"vorlane-save-journal.vorlane-1-2.journal.bak", "vorlane-save-journal.vorlane-x-2.journal",
        ".vorlane-save-journal.vorlane-1-.tmp", "vorlane-save-journal.vorlane--2.journal"}) {
    write_bytes(folders.fallback + "/" + name, "not a journal");
  }
  fs::create_directory(folders.fallback + "/vorlane-save-journal.vorlane-5-6.journal");
  EXPECT_EQ(settle_save_journals(folders).size(), 0u);
  EXPECT_TRUE(is_committed_journal_name("vorlane-save-journal.vorlane-12-345.journal"));
  EXPECT_TRUE(is_unfinished_journal_name(".vorlane-save-journal.vorlane-12-345.tmp"));
}

// ---- the journal file ----

TEST(SaveJournalFormatTest, HeaderReadsBackAndRefusesWhatIsNotOne) {
  const JournalHeader header{
      "/a/odd\nname \xff.md", 1234567890123ull, 42, 7, content_hash("new"), true,
      piece_hashes("1234567")};
  const std::string encoded = encode_journal_header(header);
  auto decoded = decode_journal_header(encoded + "old bytes");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->first.target, header.target);
  EXPECT_EQ(decoded->first.inode, header.inode);
  EXPECT_EQ(decoded->first.old_length, 42u);
  EXPECT_EQ(decoded->first.new_length, 7u);
  EXPECT_EQ(decoded->first.new_hash, header.new_hash);
  EXPECT_TRUE(decoded->first.pieces_hashed);
  EXPECT_EQ(decoded->first.piece_hashes.size(), kPieceHashBytes) << "read after the old bytes";
  EXPECT_EQ(decoded->second, encoded.size());

  // Journals an earlier version left behind still read.
  JournalHeader first_format = header;
  first_format.pieces_hashed = false;
  first_format.piece_hashes.clear();
  auto first_decoded = decode_journal_header(encode_journal_header(first_format));
  ASSERT_TRUE(first_decoded.has_value());
  EXPECT_FALSE(first_decoded->first.pieces_hashed);
  EXPECT_EQ(first_decoded->first.new_hash, header.new_hash);

  const std::string damaged[] = {
      "",
      encoded.substr(0, encoded.size() - 1),
      "vorlane save journal 3" + encoded.substr(22),
      "vorlane save journal 1\ntarget 99\n/a\ninode 1\nold-length 1\nnew-length 1\nnew-hash x\n\n",
      "vorlane save journal 1\ntarget 2\n/a\ninode -1\nold-length 1\nnew-length 1\nnew-hash x\n\n",
      "vorlane save journal 1\ntarget 2\n/a\nold-length 1\nnew-length 1\nnew-hash x\n\n",
  };
  for (const std::string& bytes : damaged) {
    EXPECT_FALSE(decode_journal_header(bytes).has_value()) << bytes;
  }
}

TEST(SaveJournalFormatTest, HashOfAFileMatchesTheHashOfItsBytes) {
  testing::TempDir dir;
  const std::string path = dir.file("f");
  const std::string bytes = numbered_text("x", 200000);  // several read buffers
  write_bytes(path, bytes);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_EQ(*content_hash_of_file(fd.get(), bytes.size()), content_hash(bytes));
  EXPECT_NE(content_hash(bytes), content_hash(bytes.substr(1)));
  auto too_long = content_hash_of_file(fd.get(), bytes.size() + 1);
  ASSERT_FALSE(too_long.ok());
}

// The hashes a save makes beside its other work: the same hashes, made a
// megabyte at a time (a length no multiple of it, nor of a piece), or none
// once the save has told them to stop.
TEST(SaveJournalFormatTest, StoppableHashesMatchTheHashesOrGiveUp) {
  const std::string bytes = numbered_text("x", 300000);
  ASSERT_GT(bytes.size(), std::size_t{3} << 20);
  std::atomic<bool> stop{false};
  EXPECT_EQ(content_hash_unless_stopped(bytes, stop), content_hash(bytes));
  EXPECT_EQ(piece_hashes_unless_stopped(bytes, stop), piece_hashes(bytes));
  EXPECT_EQ(content_hash_unless_stopped("", stop), content_hash(""));
  stop = true;
  EXPECT_EQ(content_hash_unless_stopped(bytes, stop), std::nullopt);
  EXPECT_EQ(piece_hashes_unless_stopped(bytes, stop), std::nullopt);
}

TEST_F(SaveJournalTest, JournalsGoToAPrivateStateFolderOrElseTheTemporaryFolder) {
  struct Case {
    const char* label;
    SaveJournalFolders folders;
    std::string expected_folder;
  };
  // A state folder that cannot be made: a file stands in its way.
  write_bytes(dir.file("blocked"), "");
  const Case cases[] = {
      {"state folder", folders, folders.preferred},
      {"state folder blocked",
       {dir.file("blocked/save-journal"), folders.fallback},
       folders.fallback},
      {"no state folder", {"", folders.fallback}, folders.fallback},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    write_bytes(path, "old");
    std::vector<std::string> seen;
    SaveTestHooks hooks;
    hooks.at_stage = [&](SaveStage stage) {
      if (stage == SaveStage::kJournalCommitted) seen = names_in(c.expected_folder);
    };
    ASSERT_TRUE(
        save_text_file(path, "new", {"UTF-8", false}, std::nullopt, c.folders, &hooks).ok());
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(is_committed_journal_name(seen[0])) << seen[0];
    EXPECT_EQ(names_in(c.expected_folder), std::vector<std::string>{});
    EXPECT_EQ(read_bytes(path), "new");
  }
  EXPECT_EQ(testing::mode_of(folders.preferred), 0700u);
  EXPECT_EQ(testing::mode_of(dir.file("state")), 0700u) << "missing parents are private too";
}

TEST_F(SaveJournalTest, AJournalThatCannotBeWrittenNamesEachFolderTriedAndTouchesNothing) {
  write_bytes(path, "old");
  write_bytes(dir.file("blocked"), "");
  // Neither folder can take a file: both lie under a regular file.
  const SaveJournalFolders nowhere{dir.file("blocked/state"), dir.file("blocked/tmp")};
  auto reply = save_text_file(path, "new", {"UTF-8", false}, "old", nowhere);
  ASSERT_FALSE(reply.ok());
  // Both folders were tried: the person learns of both.
  EXPECT_EQ(reply.error(), "save_journal_unwritable: \"" + dir.file("blocked/state") +
                               "\": Not a directory (os error 20); \"" + dir.file("blocked/tmp") +
                               "\": Not a directory (os error 20)");
  EXPECT_EQ(read_bytes(path), "old");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"blocked", "doc.md", "tmp"}));

  // The document's own conflict keeps its code.
  auto changed = save_text_file(path, "new", {"UTF-8", false}, "older", nowhere);
  ASSERT_FALSE(changed.ok());
  EXPECT_EQ(changed.error(), "file_changed");
}

TEST_F(SaveJournalTest, AWholeSaveRetiresTheJournalAFailedRestoreKept) {
  write_bytes(path, "first");
  SaveTestHooks faults{"Input/output error (os error 5)", "No space left on device (os error 28)",
                       nullptr};
  ASSERT_FALSE(
      save_text_file(path, "second", {"UTF-8", false}, std::nullopt, folders, &faults).ok());
  ASSERT_EQ(names_in(folders.preferred).size(), 1u);
  // The person saves again once the disk has room: that save is the
  // document now, and the next start must not play "first" back over it.
  ASSERT_TRUE(save_text_file(path, "third", {"UTF-8", false}, std::nullopt, folders).ok());
  EXPECT_EQ(names_in(folders.preferred), std::vector<std::string>{});
  EXPECT_EQ(settle_save_journals(folders).size(), 0u);
  EXPECT_EQ(read_bytes(path), "third");
}

// ---- two saves of one file at once ----

// Whether /proc/locks shows a lock request waiting on the file `inode`, or
// an open waiting for the lease a save holds on it.
bool lock_waiter_on(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string suffix = ":" + std::to_string(inode) + " ";
  while (std::getline(locks, line)) {
    const bool waiting =
        line.find("->") != std::string::npos ||
        (line.find("LEASE") != std::string::npos && line.find("BREAKING") != std::string::npos);
    if (waiting && line.find(suffix) != std::string::npos) return true;
  }
  return false;
}

TEST(SaveLockTest, ASecondSaveWaitsForTheFirstAndThenFindsTheFileChanged) {
  testing::CommandHarness harness;
  const std::string path = harness.temp().file("shared.md");
  write_bytes(path, "original");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  const SaveJournalFolders folders = save_journal_folders(harness.paths());

  // The first save stops half-way through its rewrite until released.
  std::mutex mutex;
  std::condition_variable changed;
  bool halfway = false;
  bool release = false;
  SaveTestHooks hooks;
  hooks.at_stage = [&](SaveStage stage) {
    if (stage != SaveStage::kRewriteHalfway) return;
    std::unique_lock lock(mutex);
    halfway = true;
    changed.notify_all();
    changed.wait(lock, [&] { return release; });
  };
  std::string first_outcome;
  std::thread first([&] {
    auto saved = save_text_file(path, "text of the first window, longer", {"UTF-8", false},
                                "original", folders, &hooks);
    first_outcome = saved ? "ok" : saved.error();
  });
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(60), [&] { return halfway; }));
  }

  // The second, from another window that also read "original".
  std::string second_outcome;
  std::thread second([&] {
    Json args = {{"path", path},
                 {"content", "second"},
                 {"encoding", {{"name", "UTF-8"}, {"bom", false}}},
                 {"expectedContent", "original"}};
    auto reply = harness.call("write_text_file", args);
    second_outcome = reply.ok() ? "ok" : reply.error();
  });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!lock_waiter_on(info.st_ino) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool second_waited = lock_waiter_on(info.st_ino);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  first.join();
  second.join();

  EXPECT_TRUE(second_waited) << "the second save waits for the first";
  EXPECT_EQ(first_outcome, "ok");
  EXPECT_EQ(second_outcome, "file_changed");
  EXPECT_EQ(read_bytes(path), "text of the first window, longer");
}

// A child process that holds a POSIX record lock (lockf) on `path`, as some
// office and sync tools do, until it is killed.
class ForeignLockHolder {
 public:
  explicit ForeignLockHolder(const std::string& path) {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
      const char locked = fd >= 0 && ::lockf(fd, F_LOCK, 0) == 0 ? 'y' : 'n';
      (void)!::write(ready[1], &locked, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char locked = 0;
    EXPECT_EQ(::read(ready[0], &locked, 1), 1);
    EXPECT_EQ(locked, 'y');
    ::close(ready[0]);
  }
  ~ForeignLockHolder() { release(); }

  void release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(SaveLockTest, ASaveWaitsOffTheCallingThreadAndGivesUpOnAnotherProgramsLock) {
  testing::CommandHarness harness;
  const std::string path = harness.temp().file("locked.md");
  write_bytes(path, "their text");
  ForeignLockHolder holder(path);

  std::mutex mutex;
  std::condition_variable answered;
  std::optional<Reply> reply;
  const Json arguments = {{"path", path},
                          {"content", "my text"},
                          {"encoding", {{"name", "UTF-8"}, {"bom", false}}},
                          {"expectedContent", "their text"}};
  ASSERT_TRUE(harness.dispatcher().invoke(
      CommandCall{"write_text_file", arguments, "main", [&](Reply outcome) {
                    std::lock_guard lock(mutex);
                    reply = std::move(outcome);
                    answered.notify_all();
                  }}));
  {
    // The lock is still held, so the save cannot have answered: the call
    // came back without waiting for it.
    std::lock_guard lock(mutex);
    EXPECT_FALSE(reply.has_value()) << "the save does not run on the calling thread";
  }
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(
        answered.wait_for(lock, std::chrono::minutes(2), [&] { return reply.has_value(); }));
  }
  ASSERT_FALSE(reply->ok());
  EXPECT_EQ(reply->error(), "file_in_use");
  EXPECT_EQ(read_bytes(path), "their text");
  const std::string journals = save_journal_folders(harness.paths()).preferred;
  EXPECT_TRUE(!fs::exists(journals) || names_in(journals).empty()) << "nothing was journalled";

  // Once the other program lets go, the same save goes through.
  holder.release();
  auto again = harness.call("write_text_file", arguments);
  ASSERT_TRUE(again.ok()) << again.error();
  EXPECT_EQ(read_bytes(path), "my text");
}

}  // namespace
}  // namespace vorlane
