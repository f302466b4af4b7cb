// export_pdf called as the page calls it, printed by the real export
// window on a private X server, with a short time limit and the web
// process that lays out and prints the page slowed or stopped by signals
// from the test (as a busy machine slows it, or a hung one stops it).
// Held to: a print that keeps using the processor outlasts the limit and
// puts its PDF in place; one that stops ends with "PDF export timed out"
// and leaves no page, no temporary PDF and no destination behind, even
// once the stopped process goes on.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/child_processes.h"
#include "base/json.h"
#include "base/private_folder.h"
#include "core/app_state.h"
#include "export/pdf_export.h"
#include "gtk/private_desktop.h"
#include "gtk/test_shell.h"
#include "shell/app_window.h"
#include "shell/logic/bridge_limits.h"
#include "shell/reply_sink.h"
#include "shell/shell.h"
#include "shell/shell_config.h"

namespace vorlane::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kWebProcessName = "WebKitWebProces";

testing::PrivateDesktop& desktop() {
  static testing::PrivateDesktop shared("pdf-export-window",
                                        {{"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}});
  return shared;
}

// Runs the main loop until `done` holds or `limit` has passed; answers
// whether `done` holds.
template <typename Done>
bool run_until(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  return done();
}

// A page of many sheets of plain paragraphs: its web process spends a few
// seconds laying it out and printing it, with nothing WebKit reports.
std::string long_page() {
  std::string html = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"></head><body>";
  for (int n = 0; n < 2500; ++n) {
    html += "<h2>Section " + std::to_string(n) + "</h2><p>";
    for (int word = 0; word < 40; ++word) html += "word" + std::to_string(n * 40 + word) + " ";
    html += "</p>";
  }
  return html + "</body></html>";
}

// What the test does to the web processes started after it begins.
enum class Hold {
  // Stops them for 150 ms of every 300 ms: the print slows, but keeps
  // using the processor.
  kSlow,
  // Stops them for good once they have worked a little, until released.
  kStop,
};

// Sends the signals of a `Hold` from a thread of its own, to the web
// processes of this test process started since it was made; lets every one
// go on when it ends.
class WebProcessHold {
 public:
  explicit WebProcessHold(Hold hold) : since_(ticks_since_boot()) {
    thread_ = std::thread([this, hold] { run(hold); });
  }
  ~WebProcessHold() { release(); }

  // Lets the processes go on and stops holding them.
  void release() {
    if (!thread_.joinable()) return;
    done_ = true;
    thread_.join();
    signal_all(SIGCONT);
  }

 private:
  std::vector<ProcessStamp> processes() const {
    return child_processes_named(::getpid(), kWebProcessName, since_);
  }
  void signal_all(int signal) const {
    for (const ProcessStamp& process : processes()) ::kill(process.pid, signal);
  }
  void run(Hold hold) {
    while (!done_) {
      if (hold == Hold::kSlow) {
        signal_all(SIGSTOP);
        std::this_thread::sleep_for(150ms);
        signal_all(SIGCONT);
        std::this_thread::sleep_for(150ms);
        continue;
      }
      // The print has begun its work once its process used a second of
      // the processor; from then on it moves no further.
      std::uint64_t used = 0;
      for (const ProcessStamp& process : processes()) used += processor_ticks(process).value_or(0);
      if (used >= static_cast<std::uint64_t>(::sysconf(_SC_CLK_TCK))) signal_all(SIGSTOP);
      std::this_thread::sleep_for(50ms);
    }
  }

  std::uint64_t since_;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

class PdfExportWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop().ready) GTEST_SKIP() << "Xvfb is not available";
    out_ = desktop().folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(out_);
    fs::create_directories(desktop().folder / "run");
    LaunchOptions options;
    paths_.config_dir = (desktop().folder / "config").string();
    paths_.temp_dir = desktop().folder.string();
    paths_.runtime_dir = (desktop().folder / "run").string();
    shell_ = std::make_unique<Shell>(options, paths_);
    testing::start_test_shell(*shell_);
    window_ = testing::add_main_window(*shell_);
    ASSERT_NE(window_, nullptr);
    saved_limit_ = pdf_export_time_limit();
    // Short enough that a print of a few seconds outlasts it many times.
    set_pdf_export_time_limit(2s);
  }

  void TearDown() override {
    set_pdf_export_time_limit(saved_limit_);
    if (shell_) run_until([] { return false; }, 50ms);
    shell_.reset();
  }

  // Sends export_pdf as the window's page does; the reply {"ok": ...} or
  // {"err": ...}.
  Json export_pdf(const fs::path& destination, const std::string& html) {
    const Json message = {{"cmd", "export_pdf"},
                          {"args", {{"path", destination.string()}, {"html", html}}}};
    std::optional<std::string> reply;
    auto sink = ReplySink::create_for_receiver([&](const std::string& text) { reply = text; },
                                               kMaxBridgeMessageLength);
    shell_->handle_message(*window_, message.dump(), sink);
    run_until([&] { return reply.has_value(); }, 100s);
    return reply ? Json::parse(*reply) : Json{{"err", "no reply"}};
  }

  // The names of the files in the test's folder.
  std::vector<std::string> files_in_out() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out_))
      names.push_back(entry.path().filename().string());
    return names;
  }

  // The export pages left in the process's private folder.
  std::vector<std::string> pages_left() {
    std::vector<std::string> names;
    Result<std::string> folder =
        process_private_folder(private_folder_base(paths_.runtime_dir, paths_.temp_dir)).path();
    if (!folder) return names;
    for (const auto& entry : fs::directory_iterator(*folder))
      if (entry.path().filename().string().rfind("vorlane-pdf-", 0) == 0)
        names.push_back(entry.path().filename().string());
    return names;
  }

  fs::path out_;
  AppPaths paths_;
  std::unique_ptr<Shell> shell_;
  AppWindow* window_ = nullptr;
  std::chrono::milliseconds saved_limit_{};
};

TEST_F(PdfExportWindowTest, APrintSlowedByABusyMachineOutlastsTheLimitWhileItWorks) {
  const fs::path destination = out_ / "slow.pdf";
  WebProcessHold hold(Hold::kSlow);
  const auto started = std::chrono::steady_clock::now();
  const Json reply = export_pdf(destination, long_page());
  const auto took = std::chrono::steady_clock::now() - started;
  hold.release();

  EXPECT_EQ(reply, (Json{{"ok", nullptr}})) << "after " << (took / 1ms) << " ms";
  EXPECT_GT(took, pdf_export_time_limit()) << "the print was not slower than the limit";
  std::ifstream pdf(destination, std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ(head, "%PDF-");
  EXPECT_EQ(files_in_out(), std::vector<std::string>{"slow.pdf"});
  EXPECT_TRUE(pages_left().empty());
}

TEST_F(PdfExportWindowTest, APrintThatStopsTimesOutAndLeavesNothingEvenWhenItGoesOnLater) {
  const fs::path destination = out_ / "stopped.pdf";
  WebProcessHold hold(Hold::kStop);
  const Json reply = export_pdf(destination, long_page());
  EXPECT_EQ(reply, (Json{{"err", "PDF export timed out"}}));
  EXPECT_TRUE(files_in_out().empty());
  EXPECT_TRUE(pages_left().empty());

  // The stopped process goes on: whatever it still prints is dropped.
  hold.release();
  run_until([] { return false; }, 5s);
  EXPECT_TRUE(files_in_out().empty());
  EXPECT_TRUE(pages_left().empty());
}

}  // namespace
}  // namespace vorlane::shell
