// Files the editor must not read whole: devices, FIFOs, links to them and
// documents past the size limit are refused before a byte is read, through
// every command that reads a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/document_limits.h"
#include "base/unique_fd.h"
#include "documents/write_lease.h"
#include "documents_test_support.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;

// A file of `size` bytes that takes no disk space.
void make_sparse_file(const std::string& path, off_t size) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
}

class SpecialFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = harness_.temp().file("pipe.md");
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    device_link_ = harness_.temp().file("zero-link.md");
    fs::create_symlink("/dev/zero", device_link_);
    folder_ = harness_.temp().file("folder.md");
    fs::create_directory(folder_);
    huge_ = harness_.temp().file("huge.md");
    make_sparse_file(huge_, static_cast<off_t>(kMaxDocumentBytes) + 1);
    destination_ = harness_.temp().file("copies");
    fs::create_directory(destination_);
  }

  CommandHarness harness_;
  std::string fifo_, device_link_, folder_, huge_, destination_;
};

TEST_F(SpecialFilesTest, ReadsRefuseEverythingButRegularFilesOfEditableSize) {
  struct Case {
    std::string label;
    std::string path;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"FIFO without a writer", fifo_, "not_a_regular_file"},
      {"character device", "/dev/zero", "not_a_regular_file"},
      {"link to a device", device_link_, "not_a_regular_file"},
      {"folder", folder_, "Is a directory (os error 21)"},
      {"sparse file one byte past the limit", huge_, "file_too_large"},
      {"missing file", harness_.temp().file("missing.md"), "file_not_found"},
  };
  for (const char* command : {"read_text_file", "read_file"}) {
    for (const auto& c : cases) {
      auto reply = harness_.call(command, Json{{"path", c.path}});
      ASSERT_FALSE(reply.ok()) << command << ", " << c.label;
      EXPECT_EQ(reply.error(), c.error) << command << ", " << c.label;
    }
  }
}

// Runs `command` on `path` in a child process; gives its reply's error ("ok"
// when it succeeded) and the child's peak resident memory in bytes.
std::pair<std::string, std::uint64_t> read_in_child(const char* command, const std::string& path) {
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return {"pipe failed", 0};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_fds[0]);
    CommandHarness harness;
    auto reply = harness.call(command, Json{{"path", path}});
    const std::string outcome = reply.ok() ? "ok" : reply.error();
    (void)!::write(pipe_fds[1], outcome.data(), outcome.size());
    ::_exit(0);
  }
  ::close(pipe_fds[1]);
  std::string outcome;
  char buffer[256];
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
    outcome.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  ::wait4(child, &status, 0, &usage);
  return {outcome, static_cast<std::uint64_t>(usage.ru_maxrss) * 1024};
}

TEST_F(SpecialFilesTest, ADocumentIsReadUpToTheLimitOfItsBytesAndOfItsEscapedReply) {
  struct Case {
    const char* label;
    std::uint64_t size;
    char byte;  // what the file is made of
    std::string outcome;
  };
  const Case cases[] = {
      // Text at the byte limit is read.
      {"letters at the byte limit", kMaxDocumentBytes, 'a', "ok"},
      // Six times the file once escaped: refused before any reply is built.
      {"NUL bytes at the byte limit", kMaxDocumentBytes, '\0', "file_too_large"},
      {"NUL bytes just over a third of the limit", kMaxDocumentBytes / 3 + 1, '\0',
       "file_too_large"},
      {"NUL bytes a third of the limit", kMaxDocumentBytes / 3, '\0', "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = harness_.temp().file("filled.md");
    if (c.byte == '\0') {
      make_sparse_file(path, static_cast<off_t>(c.size));  // holes read as NULs
    } else {
      testing::write_bytes(path, std::string(c.size, c.byte));
    }
    for (const char* command : {"read_text_file", "read_file"}) {
      const auto [outcome, peak_memory] = read_in_child(command, path);
      EXPECT_EQ(outcome, c.outcome) << command;
      if (c.outcome == "file_too_large") {
        EXPECT_LT(peak_memory, 3 * c.size + (std::uint64_t{64} << 20))
            << command << ": a few copies of the file at most";
      }
    }
    fs::remove(path);
  }
}

TEST_F(SpecialFilesTest, AReadOfControlCharactersRunsOffTheCallingThread) {
  struct Case {
    const char* label;
    std::uint64_t size;
    std::string outcome;
  };
  const Case cases[] = {
      {"refused: NUL bytes at the byte limit", kMaxDocumentBytes, "file_too_large"},
      {"accepted: 16 MiB of NUL bytes", std::uint64_t{16} << 20, "ok"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = harness_.temp().file("controls.md");
    make_sparse_file(path, static_cast<off_t>(c.size));
    for (const char* command : {"read_text_file", "read_file"}) {
      SCOPED_TRACE(command);
      // A save of ours holds the file: the read waits for it to end, so it
      // cannot have answered when the call comes back unless it ran on the
      // calling thread (the window's).
      UniqueFd saving(::open(path.c_str(), O_RDWR | O_CLOEXEC));
      WriteLease lease = WriteLease::take(saving.get());
      ASSERT_TRUE(lease.held());
      std::mutex mutex;
      std::condition_variable answered;
      std::optional<Reply> reply;
      ASSERT_TRUE(harness_.dispatcher().invoke(
          CommandCall{command, Json{{"path", path}}, "main", [&](Reply outcome) {
                        std::lock_guard lock(mutex);
                        reply = std::move(outcome);
                        answered.notify_all();
                      }}));
      {
        std::lock_guard lock(mutex);
        EXPECT_FALSE(reply.has_value()) << "the read does not run on the calling thread";
      }
      lease.release();
      std::unique_lock lock(mutex);
      ASSERT_TRUE(
          answered.wait_for(lock, std::chrono::minutes(2), [&] { return reply.has_value(); }));
      EXPECT_EQ(reply->ok() ? "ok" : reply->error(), c.outcome);
    }
    fs::remove(path);
  }
}

TEST_F(SpecialFilesTest, CopiesReadOnlyRegularFiles) {
  for (const char* command :
       {"copy_file_to_dir", "copy_file_to_dir_strict", "copy_file_to_dir_overwrite"}) {
    for (const std::string& source : {fifo_, std::string("/dev/zero"), device_link_}) {
      auto reply = harness_.call(command, Json{{"src", source}, {"destDir", destination_}});
      ASSERT_FALSE(reply.ok()) << command << " " << source;
      EXPECT_EQ(reply.error(), "invalid_source_file") << command << " " << source;
    }
  }
  EXPECT_TRUE(testing::names_in(destination_).empty());
}

TEST_F(SpecialFilesTest, WriteFileNeverReplacesASpecialFile) {
  struct Case {
    std::string label;
    std::string path;
  };
  std::vector<Case> cases = {{"FIFO", fifo_}};
  const std::string socket_path = harness_.temp().file("socket.md");
  {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::copy(socket_path.begin(), socket_path.end(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    cases.push_back({"socket", socket_path});
  }
  // A character device of its own (the null device's numbers), where the
  // tests may make device nodes.
  const std::string device = harness_.temp().file("null.md");
  if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0) {
    cases.push_back({"character device", device});
  }
  for (const Case& c : cases) {
    struct stat before {};
    ASSERT_EQ(::lstat(c.path.c_str(), &before), 0) << c.label;
    auto reply = harness_.call("write_file", Json{{"path", c.path}, {"content", "exported"}});
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), "not_a_regular_file") << c.label;
    struct stat after {};
    ASSERT_EQ(::lstat(c.path.c_str(), &after), 0) << c.label;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.label;
    EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT) << c.label;
  }
  for (const std::string& name : testing::names_in(harness_.temp().path())) {
    EXPECT_EQ(name.find(".vorlane-"), std::string::npos) << name << ": no temporary file remains";
  }
}

}  // namespace
}  // namespace vorlane
