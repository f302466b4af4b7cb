// A page written piece by piece (open_export_file, append_export_file) by
// a window's page that goes away before finishing it: a reload, a
// navigation or the window's end removes the temporary file beside the
// destination at once, not only when the program ends, and the old handle
// names no page any more. Real windows on a private X server, messages sent
// as the page sends them.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "config/app_config.h"
#include "core/app_state.h"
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

testing::PrivateDesktop& desktop() {
  static testing::PrivateDesktop shared("export-page-files",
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

class ExportPageFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop().ready) GTEST_SKIP() << "Xvfb is not available";
    out_ = desktop().folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(out_);
    LaunchOptions options;
    AppPaths paths;
    paths.config_dir = (desktop().folder / "config").string();
    paths.temp_dir = desktop().folder.string();
    shell_ = std::make_unique<Shell>(options, paths);
    testing::start_test_shell(*shell_);
    window_ = testing::add_main_window(*shell_);
    ASSERT_NE(window_, nullptr);
    // A small page of the program's own, loaded in full.
    load_finished_ = 0;
    g_signal_connect(window_->web_view(), "load-changed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer count) {
                       if (event == WEBKIT_LOAD_FINISHED) ++*static_cast<int*>(count);
                     }),
                     &load_finished_);
    const std::string page = std::string(config::kPageOrigin) + "/pdf-export.html";
    webkit_web_view_load_uri(window_->web_view(), page.c_str());
    ASSERT_TRUE(run_until([&] { return load_finished_ == 1; }, 1min));
  }

  void TearDown() override {
    if (shell_) run_until([] { return false; }, 50ms);
    shell_.reset();
  }

  // Sends `command` with `args` as the window's page does; the reply
  // {"ok": ...} or {"err": ...}.
  Json call(const std::string& command, Json args) {
    const Json message = {{"cmd", command}, {"args", std::move(args)}};
    std::optional<std::string> reply;
    auto sink = ReplySink::create_for_receiver([&](const std::string& text) { reply = text; },
                                               kMaxBridgeMessageLength);
    shell_->handle_message(*window_, message.dump(), sink);
    run_until([&] { return reply.has_value(); }, 1min);
    return reply ? Json::parse(*reply) : Json{{"err", "no reply"}};
  }

  // Opens a page for `name` in the test's folder and writes one piece;
  // answers its handle.
  std::string start_page(const std::string& name) {
    const Json opened = call("open_export_file", {{"path", (out_ / name).string()}});
    EXPECT_TRUE(opened.contains("ok")) << opened.dump();
    const std::string file = opened.value("ok", "");
    EXPECT_EQ(call("append_export_file", {{"file", file}, {"text", "<p>half a page"}}),
              (Json{{"ok", nullptr}}));
    return file;
  }

  std::size_t files_in_out() const {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(out_)) ++count;
    return count;
  }

  fs::path out_;
  std::unique_ptr<Shell> shell_;
  AppWindow* window_ = nullptr;
  int load_finished_ = 0;
};

TEST_F(ExportPageFilesTest, AReloadRemovesThePagesTheOldPageLeftUnfinished) {
  const std::string first = start_page("one.html");
  const std::string second = start_page("two.html");
  // A page finished before the reload stays where it was put.
  const std::string done = start_page("done.html");
  ASSERT_EQ(call("finish_export_file", {{"file", done}, {"keep", true}}), (Json{{"ok", nullptr}}));
  ASSERT_EQ(files_in_out(), 3u) << "two temporary files beside the finished page";

  webkit_web_view_reload(window_->web_view());
  ASSERT_TRUE(run_until([&] { return load_finished_ == 2; }, 1min));

  EXPECT_EQ(files_in_out(), 1u);
  EXPECT_TRUE(fs::exists(out_ / "done.html"));
  for (const std::string& file : {first, second}) {
    EXPECT_EQ(call("append_export_file", {{"file", file}, {"text", "more"}}),
              (Json{{"err", "export_file_unknown"}}));
    EXPECT_EQ(call("finish_export_file", {{"file", file}, {"keep", true}}),
              (Json{{"err", "export_file_unknown"}}));
  }
  EXPECT_EQ(files_in_out(), 1u) << "nothing reached the destinations";

  // The new page writes its own pages as before.
  const std::string next = start_page("next.html");
  EXPECT_EQ(call("finish_export_file", {{"file", next}, {"keep", true}}), (Json{{"ok", nullptr}}));
  EXPECT_TRUE(fs::exists(out_ / "next.html"));
}

TEST_F(ExportPageFilesTest, ClosingTheWindowRemovesItsUnfinishedPages) {
  start_page("one.html");
  ASSERT_EQ(files_in_out(), 1u);

  window_->destroy();
  EXPECT_TRUE(run_until([&] { return files_in_out() == 0; }, 1min));
}

}  // namespace
}  // namespace vorlane::shell
