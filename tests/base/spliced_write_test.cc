// Writing a buffer into a file through a pipe: every byte in its place
// whatever the alignment, the ordinary route where splicing is refused,
// errors returned, and a writer killed part-way leaving whole pages.
#include "base/spliced_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "support/child_process.h"
#include "support/fake_shell.h"
#include "support/file_contents.h"

namespace vorlane {
namespace {

using testing::TempDir;

using testing::slurp;
using testing::spit;

// Bytes that differ from their neighbours, so a misplaced piece shows.
std::string patterned(std::size_t length, int seed) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 7 + seed) % 251);
  return bytes;
}

struct PlaceCase {
  const char* label;
  std::size_t old_length;
  std::uint64_t offset;
  std::size_t length;
  // Where the bytes start in memory past a page boundary.
  std::size_t memory_shift;
  int open_flags;
};

TEST(SplicedWriteTest, EveryByteLandsInItsPlace) {
  const std::size_t kMiB = std::size_t{1} << 20;
  const PlaceCase cases[] = {
      {"a short text over the start of a longer file", 10000, 0, 300, 0, O_RDWR},
      {"many steps from memory that starts mid-page", 100, 0, 3 * kMiB + 123, 1, O_RDWR},
      {"at an offset inside a page, growing the file", 5000, 3 * 4096 + 17, 2 * kMiB, 4095, O_RDWR},
      {"past the end of the file", 10, 1 * kMiB, 70000, 8, O_RDWR},
      {"nothing", 500, 0, 0, 0, O_RDWR},
      // Splicing into a descriptor opened for appending is refused: the
      // ordinary route, which on an empty file writes at its start too.
      {"a descriptor the kernel will not splice into", 0, 0, kMiB + 5, 3, O_RDWR | O_APPEND},
  };
  TempDir dir;
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.label);
    const std::string path = dir.file("file");
    const std::string old_bytes = patterned(c.old_length, 1);
    spit(path, old_bytes);
    std::string memory(4096 * 2 + c.length, '\0');
    const std::size_t start =
        (4096 - reinterpret_cast<std::uintptr_t>(memory.data()) % 4096) % 4096 + c.memory_shift;
    const std::string bytes = patterned(c.length, 2);
    memory.replace(start, c.length, bytes);

    UniqueFd fd(::open(path.c_str(), c.open_flags | O_CLOEXEC));
    ASSERT_TRUE(fd.valid());
    const Status written =
        spliced_write_all_at(fd.get(), std::string_view(memory).substr(start, c.length), c.offset);
    ASSERT_TRUE(written.ok()) << written.error();
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 0) << "the file's own offset stays";
    fd.reset();

    std::string expected = old_bytes;
    if (expected.size() < c.offset + c.length) expected.resize(c.offset + c.length, '\0');
    expected.replace(c.offset, c.length, bytes);
    const std::string found = slurp(path);
    ASSERT_EQ(found.size(), expected.size());
    EXPECT_TRUE(found == expected) << "the bytes differ";
  }
}

TEST(SplicedWriteTest, FailuresAreReturnedWithTheSystemsText) {
  TempDir dir;
  const std::string path = dir.file("file");
  spit(path, "old");
  {
    UniqueFd read_only(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    const Status written = spliced_write_all_at(read_only.get(), patterned(100000, 3), 0);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error(), os_error_text(EBADF));
    EXPECT_EQ(slurp(path), "old");
  }
  // Past the file-size limit (with SIGXFSZ ignored, as the program does):
  // the error, and the bytes below the limit written.
  const testing::ChildOutcome outcome = testing::run_in_child([&] {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{3 * 4096 + 100, 3 * 4096 + 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("no limit");
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    const Status written = spliced_write_all_at(fd.get(), patterned(1 << 20, 4), 0);
    return written.ok() ? std::string("written") : written.error();
  });
  EXPECT_EQ(outcome.text, os_error_text(EFBIG));
  EXPECT_EQ(slurp(path), patterned(1 << 20, 4).substr(0, 3 * 4096 + 100));
}

// The writer writes two texts over the file in turn until it is killed;
// the file then holds the one being written up to a page boundary and
// the other after it.
TEST(SplicedWriteTest, AWriterKilledPartWayLeavesWholePages) {
  TempDir dir;
  const std::string path = dir.file("file");
  const std::size_t length = (std::size_t{8} << 20) + 777;
  constexpr std::size_t kOffset = 100;
  spit(path, std::string(length, 'a'));
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
      // Starting mid-page in memory, as a save's text may.
      // Written from an offset within a page: the steps end on the
      // file's page boundaries all the same.
      const std::string texts[] = {std::string(length - kOffset + 1, 'b'),
                                   std::string(length - kOffset + 1, 'a')};
      (void)::write(started[1], "s", 1);
      for (int turn = 0;; ++turn) {
        (void)spliced_write_all_at(fd.get(), std::string_view(texts[turn % 2]).substr(1), kOffset);
      }
    }
    ::close(started[1]);
    char byte;
    ASSERT_EQ(::read(started[0], &byte, 1), 1);
    ::close(started[0]);
    std::this_thread::sleep_for(std::chrono::milliseconds(5 + 7 * round));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    const std::string found = slurp(path);
    ASSERT_EQ(found.size(), length);
    const std::size_t change = found.find_first_not_of(found[kOffset], kOffset);
    if (change == std::string::npos) continue;  // killed between two writes
    EXPECT_EQ(change % 4096, 0u) << "a page written in part, at " << change;
    EXPECT_EQ(found.find_first_not_of(found[change], change), std::string::npos)
        << "more than one boundary";
  }
}

}  // namespace
}  // namespace vorlane
