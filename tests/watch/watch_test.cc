// The watch commands on real folders: real inotify events reach the shell as
// "file-changed" and "dir-changed", with the paths the page expects.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fake_shell.h"
#include "watch/watching.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CommandHarness;
using testing::EmittedEvent;

// Appends with one write(2), which the kernel reports as one modification.
void append(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << path;
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

void write_file(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

class WatchTest : public ::testing::Test {
 protected:
  ~WatchTest() override {
    // The watcher threads call into the shell; stop them while it exists.
    (void)harness.call("unwatch_file", Json::object());
    (void)harness.call("unwatch_dir", Json::object());
  }

  std::string dir(const std::string& name) {
    auto path = harness.temp().file(name);
    fs::create_directories(path);
    return path;
  }

  Reply watch(const std::string& command, const std::vector<std::string>& paths) {
    return harness.call(command, Json{{"paths", paths}});
  }

  // Waits until an event `name` with `payload` has arrived.
  bool wait_for(const std::string& name, const std::string& payload,
                std::chrono::milliseconds timeout = 5s) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (std::size_t seen = 0;; ++seen) {
      auto events = harness.shell().events();
      for (const auto& e : events)
        if (e.event == name && e.payload == payload) return true;
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left <= 0ms) return false;
      harness.shell().wait_for_events(events.size() + 1, std::min(left, 100ms));
    }
  }

  std::vector<std::string> payloads(const std::string& name) {
    std::vector<std::string> list;
    for (const auto& e : harness.shell().events())
      if (e.event == name) list.push_back(e.payload.get<std::string>());
    return list;
  }

  CommandHarness harness;
};

TEST_F(WatchTest, FileChangeNamesOnlyTheChangedWatchedFile) {
  auto docs = dir("docs");
  auto a = docs + "/a.md", b = docs + "/b.md", other = docs + "/other.md";
  write_file(a, "a");
  write_file(b, "b");
  ASSERT_TRUE(watch("watch_file", {a, b}).ok());

  append(other, "x");  // same folder, not watched: nothing
  append(b, "more");
  ASSERT_TRUE(wait_for("file-changed", b));
  EXPECT_EQ(payloads("file-changed"), std::vector<std::string>{b});
  EXPECT_TRUE(payloads("dir-changed").empty());
}

TEST_F(WatchTest, APathGivenTwiceIsReportedTwice) {
  auto a = dir("docs") + "/a.md";
  write_file(a, "a");
  ASSERT_TRUE(watch("watch_file", {a, a}).ok());
  append(a, "more");
  ASSERT_TRUE(harness.shell().wait_for_events(2, 5s));
  EXPECT_EQ(payloads("file-changed"), (std::vector<std::string>{a, a}));
}

TEST_F(WatchTest, RemovalAndReplacementByRenameAreReported) {
  auto docs = dir("docs");
  auto gone = docs + "/gone.md", saved = docs + "/saved.md";
  write_file(gone, "x");
  write_file(saved, "x");
  ASSERT_TRUE(watch("watch_file", {gone, saved}).ok());

  ASSERT_EQ(::unlink(gone.c_str()), 0);
  EXPECT_TRUE(wait_for("file-changed", gone));
  // Editors save through a temporary file renamed over the document.
  write_file(docs + "/.saved.md.tmp", "new");
  ASSERT_EQ(std::rename((docs + "/.saved.md.tmp").c_str(), saved.c_str()), 0);
  EXPECT_TRUE(wait_for("file-changed", saved));
}

TEST_F(WatchTest, PathsAreComparedByComponentsAsGiven) {
  auto docs = dir("docs");
  auto spelled = docs + "//./a.md";  // another spelling of docs/a.md
  write_file(docs + "/a.md", "a");
  ASSERT_TRUE(watch("watch_file", {spelled}).ok());
  append(docs + "/a.md", "x");
  ASSERT_TRUE(wait_for("file-changed", spelled));
}

TEST_F(WatchTest, AMissingParentFolderIsSkippedWithoutFailing) {
  auto real = dir("docs") + "/a.md";
  write_file(real, "a");
  auto orphan = harness.temp().file("missing/a.md");
  auto reply = watch("watch_file", {orphan, real, "relative.md"});
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json(nullptr));

  fs::create_directories(harness.temp().file("missing"));
  append(orphan, "x");  // its folder appeared after the call: still unwatched
  append(real, "x");
  ASSERT_TRUE(wait_for("file-changed", real));
  EXPECT_EQ(payloads("file-changed"), std::vector<std::string>{real});
}

TEST_F(WatchTest, TheSameListKeepsTheWatcherAnotherOrderReplacesIt) {
  auto docs = dir("docs");
  auto a = docs + "/a.md", b = docs + "/b.md";
  ASSERT_TRUE(watch("watch_file", {a, b}).ok());
  Watcher* first = harness.state().file_watcher.value.get();
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(watch("watch_file", {a, b}).ok());
  EXPECT_EQ(harness.state().file_watcher.value.get(), first);
  ASSERT_TRUE(watch("watch_file", {b, a}).ok());
  EXPECT_NE(harness.state().file_watcher.value.get(), first);
  EXPECT_EQ(harness.state().watched_files.value, (std::vector<std::string>{b, a}));
}

TEST_F(WatchTest, AnEmptyListAndUnwatchStopTheEvents) {
  auto a = dir("docs") + "/a.md";
  write_file(a, "a");
  ASSERT_TRUE(watch("watch_file", {a}).ok());
  ASSERT_TRUE(watch("watch_file", {}).ok());
  EXPECT_NE(harness.state().file_watcher.value, nullptr);
  append(a, "x");

  ASSERT_TRUE(watch("watch_file", {a}).ok());
  ASSERT_TRUE(harness.call("unwatch_file", Json::object()).ok());
  EXPECT_EQ(harness.state().file_watcher.value, nullptr);
  EXPECT_TRUE(harness.state().watched_files.value.empty());
  append(a, "x");
  EXPECT_FALSE(harness.shell().wait_for_events(1, 300ms));

  // Unwatching when nothing is watched is fine too.
  EXPECT_EQ(*harness.call("unwatch_file", Json::object()), Json(nullptr));
  EXPECT_EQ(*harness.call("unwatch_dir", Json::object()), Json(nullptr));
}

TEST_F(WatchTest, FolderWatchIsRecursiveAndFollowsNewSubFolders) {
  auto root = dir("root");
  fs::create_directories(root + "/old/deep");
  ASSERT_TRUE(watch("watch_dirs", {root}).ok());

  append(root + "/old/deep/a.md", "x");
  EXPECT_TRUE(wait_for("dir-changed", root + "/old/deep/a.md"));

  // Made at once with the folder, before any watch on it can exist.
  fs::create_directories(root + "/new/inner");
  write_file(root + "/new/inner/b.md", "b");
  EXPECT_TRUE(wait_for("dir-changed", root + "/new/inner/b.md"));
  append(root + "/new/inner/c.md", "c");
  EXPECT_TRUE(wait_for("dir-changed", root + "/new/inner/c.md"));

  // A folder moved in from outside joins the watch.
  auto outside = dir("outside");
  fs::create_directories(outside + "/moved");
  fs::rename(outside + "/moved", root + "/moved");
  EXPECT_TRUE(wait_for("dir-changed", root + "/moved"));
  append(root + "/moved/d.md", "d");
  EXPECT_TRUE(wait_for("dir-changed", root + "/moved/d.md"));
}

TEST_F(WatchTest, FolderMovedAwayIsNoLongerWatched) {
  auto root = dir("root");
  fs::create_directories(root + "/sub");
  auto outside = dir("outside");
  ASSERT_TRUE(watch("watch_dirs", {root}).ok());
  fs::rename(root + "/sub", outside + "/sub");
  ASSERT_TRUE(wait_for("dir-changed", root + "/sub"));
  append(outside + "/sub/x.md", "x");
  EXPECT_FALSE(wait_for("dir-changed", root + "/sub/x.md", 300ms));
}

TEST_F(WatchTest, FileNamesThatAreNotUtf8ArriveWithReplacementCharacters) {
  auto root = dir("root");
  ASSERT_TRUE(watch("watch_dirs", {root}).ok());
  append(root +
             "/bad\xff"
             "name.md",
         "x");
  EXPECT_TRUE(wait_for("dir-changed", root + "/bad\xEF\xBF\xBDname.md"));
}

TEST_F(WatchTest, AMissingFolderFailsAndTheSameListCanBeWatchedAgain) {
  auto root = dir("root");
  auto missing = harness.temp().file("missing");
  ASSERT_TRUE(watch("watch_dirs", {root}).ok());

  auto failed = watch("watch_dirs", {root, missing});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "No such file or directory (os error 2)");
  EXPECT_EQ(harness.state().dir_watcher.value, nullptr);
  EXPECT_TRUE(harness.state().watched_dirs.value.empty());

  // The page repeats its earlier list: the watch must be set up again.
  fs::create_directories(missing);
  ASSERT_TRUE(watch("watch_dirs", {root, missing}).ok());
  append(missing + "/a.md", "x");
  EXPECT_TRUE(wait_for("dir-changed", missing + "/a.md"));
}

TEST_F(WatchTest, WatchDirsReplacesTheOldFolders) {
  auto first = dir("first"), second = dir("second");
  ASSERT_TRUE(watch("watch_dirs", {first}).ok());
  ASSERT_TRUE(watch("watch_dirs", {second}).ok());
  EXPECT_EQ(harness.state().watched_dirs.value, std::vector<std::string>{second});
  append(first + "/a.md", "x");
  append(second + "/b.md", "x");
  ASSERT_TRUE(wait_for("dir-changed", second + "/b.md"));
  // Creation and write may come as two changes, both of the new folder.
  for (const auto& payload : payloads("dir-changed")) EXPECT_EQ(payload, second + "/b.md");
}

}  // namespace
}  // namespace vorlane
