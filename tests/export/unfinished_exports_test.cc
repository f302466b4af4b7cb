// Export files a process leaves half-written when it ends without
// finishing them: killed outright, the next start removes them; ended by
// SIGTERM or SIGINT, the process ends as a close does and removes them and
// its private folder itself. Real processes, real files.
#include "export/unfinished_exports.h"

#include <fcntl.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/atomic_write.h"
#include "base/private_folder.h"
#include "core/termination_signals.h"
#include "export/page_file.h"
#include "support/fake_shell.h"
#include "support/file_contents.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::names_in;

// A child process that runs `body`, reports the line it returns through a
// pipe, then waits to be signalled: `signal_and_wait` sends the signal and
// tells how the child ended.
class WaitingChild {
 public:
  explicit WaitingChild(
      const std::function<std::string()>& body, const std::function<void()>& wait = [] {
        for (;;) ::pause();
      }) {
    int fds[2];
    EXPECT_EQ(::pipe(fds), 0);
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(fds[0]);
      const std::string line = body() + "\n";
      (void)!::write(fds[1], line.data(), line.size());
      ::close(fds[1]);
      wait();
      std::exit(0);
    }
    ::close(fds[1]);
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') line_ += c;
    ::close(fds[0]);
  }
  ~WaitingChild() { signal_and_wait(SIGKILL); }

  const std::string& line() const { return line_; }
  pid_t pid() const { return pid_; }

  // Whether the child exited by itself (status 0) after `signal`.
  bool signal_and_wait(int signal) {
    if (pid_ <= 0) return false;
    ::kill(pid_, signal);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t pid_ = -1;
  std::string line_;
};

TEST(UnfinishedExportsTest, AnExportKilledPartWayIsRemovedAtTheNextStart) {
  testing::CommandHarness harness;
  const std::string target = harness.temp().file("out/out.html");
  WaitingChild exporting([&] {
    // (Only the opening: the pieces are written on worker threads, which a
    // forked child has none of.)
    auto opened = harness.call("open_export_file", {{"path", target}});
    return opened.ok() ? "open" : opened.error();
  });
  ASSERT_EQ(exporting.line(), "open");
  const std::vector<std::string> during = names_in(harness.temp().file("out"));
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during[0].starts_with(".out.html.vorlane-" + std::to_string(exporting.pid()) + "-"))
      << during[0];
  EXPECT_FALSE(exporting.signal_and_wait(SIGKILL));

  // The next start.
  const std::string records = unfinished_exports_folder(harness.paths());
  const std::vector<std::string> removed = remove_unfinished_exports(records);
  EXPECT_EQ(removed, std::vector<std::string>{harness.temp().file("out/" + during[0])});
  EXPECT_EQ(names_in(harness.temp().file("out")), std::vector<std::string>{});
  EXPECT_EQ(names_in(records), std::vector<std::string>{});
}

TEST(UnfinishedExportsTest, OnlyTheTemporaryFilesOfProcessesThatAreGoneAreRemoved) {
  testing::TempDir dir;
  const std::string records = dir.file("records");
  fs::create_directories(dir.file("out"));
  testing::spit(dir.file("out/notes.md"), "the person's own file");

  // A process that records its temporary file, and also names files that
  // are not its own temporary files, then ends.
  const auto record_and_name = [&](const std::string& destination) {
    return [&records, &dir, destination] {
      Result<TemporaryFile> temporary = temporary_file_path(dir.file("out/" + destination));
      if (!temporary) return std::string();
      const std::string others_name =
          dir.file("out/.x.html.vorlane-" + std::to_string(::getppid()) + "-1.tmp");
      testing::spit(others_name, "another process's");
      fs::create_directories(dir.file("out/.dir.vorlane-" + std::to_string(::getpid()) + "-9.tmp"));
      record_unfinished_exports(
          records, {temporary->path, dir.file("out/notes.md"), others_name,
                    dir.file("out/.dir.vorlane-" + std::to_string(::getpid()) + "-9.tmp")});
      return fs::path(temporary->path).filename().string();
    };
  };
  WaitingChild ended(record_and_name("a.html"));
  const std::string ended_file = ended.line();
  ended.signal_and_wait(SIGKILL);
  WaitingChild running(record_and_name("b.html"));
  const std::string running_file = running.line();
  ASSERT_FALSE(ended_file.empty());
  ASSERT_FALSE(running_file.empty());

  const std::vector<std::string> removed = remove_unfinished_exports(records);
  EXPECT_EQ(removed, std::vector<std::string>{dir.file("out/" + ended_file)});
  const std::vector<std::string> left = names_in(dir.file("out"));
  EXPECT_EQ(std::count(left.begin(), left.end(), ended_file), 0);
  EXPECT_EQ(std::count(left.begin(), left.end(), running_file), 1) << "its process still runs";
  EXPECT_EQ(std::count(left.begin(), left.end(), "notes.md"), 1) << "not a temporary name";
  EXPECT_EQ(left.size(), 5u) << "the other process's file and both folders stay";
  EXPECT_EQ(names_in(records),
            std::vector<std::string>{std::to_string(running.pid()) + ".exports"});
}

// The program's part of the test below, in a process of its own started
// afresh (a forked copy of this one would inherit a main-loop machinery
// whose threads it does not have): what an export leaves while it runs,
// the private folder a PDF is printed from and a page in writing beside its
// destination, then the event loop until a signal ends it, then a normal
// exit. Skipped unless the test below starts it.
TEST(UnfinishedExportsTest, ProgramEndedByASignal) {
  const char* folder_base = std::getenv("VORLANE_TEST_SIGNALLED_FOLDER");
  const char* ready_fd = std::getenv("VORLANE_TEST_SIGNALLED_READY_FD");
  if (folder_base == nullptr || ready_fd == nullptr) GTEST_SKIP() << "started by the test below";
  const std::string base = folder_base;
  Result<std::string> folder = process_private_folder(base).path();
  Result<std::string> page = page_files().open("main", base + "/out.html", base + "/records");
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  quit_on_termination_signals([loop] { g_main_loop_quit(loop); });
  const std::string line = (folder && page ? *folder : std::string()) + "\n";
  const int fd = std::atoi(ready_fd);
  (void)!::write(fd, line.data(), line.size());
  ::close(fd);
  g_main_loop_run(loop);
  std::exit(0);
}

TEST(UnfinishedExportsTest, TerminationSignalsEndTheProgramAsACloseDoes) {
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    testing::TempDir dir;
    const std::string records = dir.file("records");
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const std::string base = dir.path().string();
    const std::string write_end = std::to_string(fds[1]);
    const pid_t program = ::fork();
    if (program == 0) {
      ::close(fds[0]);
      ::setenv("VORLANE_TEST_SIGNALLED_FOLDER", base.c_str(), 1);
      ::setenv("VORLANE_TEST_SIGNALLED_READY_FD", write_end.c_str(), 1);
      const int quiet = ::open("/dev/null", O_WRONLY);
      ::dup2(quiet, STDOUT_FILENO);
      ::execl("/proc/self/exe", "vorlane_tests",
              "--gtest_filter=UnfinishedExportsTest.ProgramEndedByASignal",
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(fds[1]);
    std::string folder;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') folder += c;
    ::close(fds[0]);
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(fs::is_directory(folder));
    ASSERT_EQ(names_in(records).size(), 1u);

    ::kill(program, signal);
    int status = 0;
    ::waitpid(program, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the program exits by itself";
    EXPECT_FALSE(fs::exists(folder)) << "its private folder is removed";
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"records"})
        << "nothing of the page in writing is left";
    EXPECT_EQ(names_in(records), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace vorlane
