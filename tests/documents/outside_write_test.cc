// Another program writing to a document while our save of it is held
// part-way: its text ends on disk after ours, or the save refuses and the
// text stays where the error says; never does "saved" hide a lost write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <thread>

#include "base/unique_fd.h"
#include "documents/save.h"
#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::read_bytes;
using testing::write_bytes;

constexpr std::string_view kOutsideText = "OUTSIDE EDIT\n";

enum class OutsideWay {
  // open(O_WRONLY | O_TRUNC), write, close: a shell's ">".
  kWriteOver,
  // A new file renamed over the path: how many editors save.
  kReplace,
};

// Whether /proc/locks shows a lease on the file `inode` that an opener is
// waiting to break.
bool lease_break_waiting_on(ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  const std::string needle = ":" + std::to_string(inode) + " ";
  while (std::getline(locks, line)) {
    if (line.find("LEASE") != std::string::npos && line.find("BREAK") != std::string::npos &&
        line.find(needle) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Another program: a child process that writes kOutsideText to `path` the
// given way, then ends.
class OutsideWriter {
 public:
  OutsideWriter(const std::string& path, OutsideWay way) {
    const std::string replacement = path + ".outside";
    pid_ = ::fork();
    if (pid_ != 0) return;
    const char* target = way == OutsideWay::kReplace ? replacement.c_str() : path.c_str();
    const int fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool done = fd >= 0 && ::write(fd, kOutsideText.data(), kOutsideText.size()) ==
                               static_cast<ssize_t>(kOutsideText.size());
    done = done && ::close(fd) == 0;
    if (way == OutsideWay::kReplace) done = done && ::rename(target, path.c_str()) == 0;
    ::_exit(done ? 0 : 1);
  }
  ~OutsideWriter() { wait(); }

  // Whether it has ended (with its write done) by now.
  bool ended() {
    if (pid_ > 0) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        wrote_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
      }
    }
    return pid_ <= 0;
  }
  bool wait() {
    if (pid_ > 0) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = -1;
      wrote_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return wrote_;
  }

 private:
  pid_t pid_ = -1;
  bool wrote_ = false;
};

// Holds the saves the dispatcher runs at `stage` while `during` runs.
class HeldSaves {
 public:
  HeldSaves(SaveStage stage, std::function<void()> during) {
    hooks_.at_stage = [stage, during = std::move(during)](SaveStage reached) {
      if (reached == stage) during();
    };
    install_save_test_hooks(&hooks_);
  }
  ~HeldSaves() { install_save_test_hooks(nullptr); }
  HeldSaves(const HeldSaves&) = delete;
  HeldSaves& operator=(const HeldSaves&) = delete;

 private:
  SaveTestHooks hooks_;
};

// The editor's text: long enough that half-way through its rewrite is past
// the first bytes.
std::string editor_text() {
  std::string text;
  for (int i = 0; text.size() < 64 * 1024; ++i) text += "editor line " + std::to_string(i) + "\n";
  return text;
}

struct OutsideCase {
  const char* label;
  SaveStage held_at;
  OutsideWay way;
  // A descriptor of the test's own keeps the file open meanwhile, so no
  // lease can be had (as when another program holds it open).
  bool open_elsewhere;
  // The reply: "ok", "file_changed", or "kept" for "file_changed: " + the
  // quoted path of a kept copy of the document.
  std::string reply;
  // The outside write's open waited until the save had ended.
  bool writer_waited;
};

TEST(OutsideWriteTest, AWriteDuringASaveEndsOnDiskOrIsKeptAndTheSaveSaysSo) {
  const OutsideCase cases[] = {
      {"under a lease, before the first write", SaveStage::kJournalCommitted,
       OutsideWay::kWriteOver, false, "ok", true},
      {"under a lease, half-way through the rewrite", SaveStage::kRewriteHalfway,
       OutsideWay::kWriteOver, false, "ok", true},
      {"no lease, before the first write", SaveStage::kJournalCommitted, OutsideWay::kWriteOver,
       true, "file_changed", false},
      {"no lease, half-way through the rewrite", SaveStage::kRewriteHalfway, OutsideWay::kWriteOver,
       true, "kept", false},
      {"replaced, before the first write", SaveStage::kJournalCommitted, OutsideWay::kReplace,
       false, "file_changed", false},
      {"replaced, half-way through the rewrite", SaveStage::kRewriteHalfway, OutsideWay::kReplace,
       false, "file_changed", false},
  };
  const std::string text = editor_text();
  for (const OutsideCase& c : cases) {
    SCOPED_TRACE(c.label);
    testing::CommandHarness harness;
    const std::string path = harness.temp().file("notes.md");
    write_bytes(path, "the text both programs read\n");
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    UniqueFd reader;
    if (c.open_elsewhere) reader.reset(::open(path.c_str(), O_RDONLY | O_CLOEXEC));

    std::optional<OutsideWriter> writer;
    bool writer_ended_while_held = false;
    bool writer_blocked = false;
    HeldSaves held(c.held_at, [&] {
      writer.emplace(path, c.way);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (std::chrono::steady_clock::now() < deadline) {
        if (writer->ended()) {
          writer_ended_while_held = true;
          return;
        }
        if (lease_break_waiting_on(info.st_ino)) {
          writer_blocked = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    });
    Json args = {{"path", path},
                 {"content", text},
                 {"encoding", {{"name", "UTF-8"}, {"bom", false}}},
                 {"expectedContent", "the text both programs read\n"}};
    Reply reply = harness.call("write_text_file", args);
    ASSERT_TRUE(writer.has_value());
    EXPECT_TRUE(writer->wait()) << "the outside write went through";

    EXPECT_EQ(writer_blocked, c.writer_waited);
    EXPECT_EQ(writer_ended_while_held, !c.writer_waited);
    const std::string on_disk = read_bytes(path);
    if (c.reply == "kept") {
      ASSERT_FALSE(reply.ok());
      std::smatch kept;
      ASSERT_TRUE(std::regex_match(reply.error(), kept, std::regex("file_changed: \"(.*)\"")))
          << reply.error();
      // The document is left as both programs' writes made it, and a copy
      // of that is kept where the error says.
      EXPECT_TRUE(on_disk.starts_with(kOutsideText));
      EXPECT_EQ(read_bytes(kept[1]), on_disk);
      EXPECT_TRUE(kept[1].str().ends_with(".md"));
      EXPECT_NE(kept[1].str().find("notes.changed-during-save-"), std::string::npos);
    } else {
      if (c.reply == "ok") {
        EXPECT_TRUE(reply.ok()) << reply.error();
      } else {
        ASSERT_FALSE(reply.ok());
        EXPECT_EQ(reply.error(), c.reply);
      }
      // Our text went first; the other program's write followed it, or
      // the save stood back.
      EXPECT_EQ(on_disk, kOutsideText);
    }
    const std::string journals = save_journal_folders(harness.paths()).preferred;
    for (const std::string& name : names_in(journals)) {
      EXPECT_EQ(name.find("journal"), std::string::npos) << "no journal is left: " << name;
    }
  }
}

}  // namespace
}  // namespace vorlane
