// The shell's platform commands ("plugin:NAMESPACE|NAME") called as the
// page calls them: the JSON message the bridge posts goes through the
// shell's message handling (capability check, argument decoding, the
// module's body) on a real window of a private X server, and the reply is
// the text the page would receive. Each body is held to what it answers and
// to what it does: the window's title and listened events, the desktop
// clipboard, the autostart entry in a temporary configuration folder, the
// dialog queue and the opener log of automation runs.
//
// Left to the end-to-end tests: what needs a window manager (maximize,
// minimize, fullscreen and moves take effect only there), handing a folder
// to the desktop's file manager, downloads of updates and the restart,
// which replaces the process.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/utsname.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "base/json.h"
#include "config/app_config.h"
#include "core/app_state.h"
#include "gtk/private_desktop.h"
#include "gtk/test_shell.h"
#include "shell/app_window.h"
#include "shell/logic/bridge_limits.h"
#include "shell/plugins/plugin.h"
#include "shell/reply_sink.h"
#include "shell/shell.h"
#include "shell/shell_config.h"

namespace vorlane::shell {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// One configuration folder for the process; each test empties it.
testing::PrivateDesktop& desktop() {
  static testing::PrivateDesktop shared("plugin", {{"XDG_CONFIG_HOME", "config"}});
  return shared;
}

class PluginCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop().ready) GTEST_SKIP() << "Xvfb is not available";
    folder_ = desktop().folder / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder_);
    fs::remove_all(desktop().folder / "config");
    fs::create_directories(desktop().folder / "config");

    LaunchOptions options;
    options.automation = true;
    options.dialog_queue = (folder_ / "dialogs").string();
    options.opener_log = (folder_ / "opener.log").string();
    // Nothing listens on the discard port: a check never leaves the machine.
    options.update_endpoint = "https://127.0.0.1:9/latest.json";
    AppPaths paths;
    paths.config_dir = (folder_ / "vorlane").string();
    paths.temp_dir = folder_.string();
    paths.executable = "/opt/Vorlane/vorlane";
    shell_ = std::make_unique<Shell>(options, paths);
    // The modules in the order the program registers them, then the
    // shell's own command sets.
    for (Plugin plugin :
         {clipboard_plugin(), updater_plugin(), process_plugin(), autostart_plugin(),
          single_instance_plugin(), opener_plugin(), dialog_plugin(), os_plugin(),
          window_commands(), app_commands(), event_commands()})
      shell_->register_plugin(std::move(plugin));
    testing::start_test_shell(*shell_);
    window_ = testing::add_main_window(*shell_);
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    drain();
    shell_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Posts {"cmd": command, "args": args} as the bridge does and returns
  // the reply the page would get, {"ok": ...} or {"err": ...}, running the
  // main loop until it is there.
  Json call(const std::string& command, Json args = Json::object()) {
    const Json message = {{"cmd", command}, {"args", std::move(args)}};
    std::optional<std::string> reply;
    auto sink = ReplySink::create_for_receiver([&](const std::string& text) { reply = text; },
                                               kMaxBridgeMessageLength);
    shell_->handle_message(*window_, message.dump(), sink);
    run_until([&] { return reply.has_value(); });
    if (!reply) return Json{{"err", "no reply"}};
    return Json::parse(*reply);
  }

  // Runs the main loop until `done` holds or a minute has passed.
  template <typename Done>
  static void run_until(Done done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!done() && std::chrono::steady_clock::now() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }

  // Runs the main loop until what was queued before has run.
  static void drain() {
    bool turned = false;
    g_idle_add(
        +[](gpointer flag) {
          *static_cast<bool*>(flag) = true;
          return G_SOURCE_REMOVE;
        },
        &turned);
    run_until([&] { return turned; });
  }

  static Json ok(Json value) { return Json{{"ok", std::move(value)}}; }
  static Json err(std::string text) { return Json{{"err", std::move(text)}}; }

  fs::path folder_;
  std::unique_ptr<Shell> shell_;
  AppWindow* window_ = nullptr;
};

TEST_F(PluginCommandsTest, FactsAboutTheProgramAndTheSystem) {
  utsname system{};
  ASSERT_EQ(uname(&system), 0);
  const struct {
    const char* command;
    Json reply;
  } cases[] = {
      {"plugin:app|version", ok(std::string(config::kVersion))},
      {"plugin:os|platform", ok("linux")},
      {"plugin:os|os_type", ok("linux")},
      {"plugin:os|family", ok("unix")},
      {"plugin:os|exe_extension", ok("")},
      {"plugin:os|arch", ok(system.machine)},
  };
  for (const auto& c : cases) EXPECT_EQ(call(c.command), c.reply) << c.command;

  const Json version = call("plugin:os|version");
  ASSERT_TRUE(version.contains("ok")) << version;
  EXPECT_FALSE(version["ok"].get<std::string>().empty());
}

TEST_F(PluginCommandsTest, LocaleIsTheUsersLanguageAsABcp47TagAndNullForC) {
  unsetenv("LANGUAGE");
  unsetenv("LC_MESSAGES");
  const struct {
    const char* lc_all;
    Json reply;
  } cases[] = {
      {"zh_CN.UTF-8", ok("zh-CN")},
      {"en_US.UTF-8@euro", ok("en-US")},
      {"C", ok(nullptr)},
      {"POSIX", ok(nullptr)},
  };
  for (const auto& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    setenv("LANG", c.lc_all, 1);
    EXPECT_EQ(call("plugin:os|locale"), c.reply) << c.lc_all;
  }
  unsetenv("LC_ALL");
}

TEST_F(PluginCommandsTest, WindowCommandsActOnTheCallingWindow) {
  EXPECT_EQ(call("plugin:window|set_title", {{"value", "notes.md — Vorlane"}}), ok(nullptr));
  EXPECT_STREQ(gtk_window_get_title(window_->window()), "notes.md — Vorlane");
  // X carries a title in one request: a title of megabytes is cut.
  EXPECT_EQ(call("plugin:window|set_title", {{"value", std::string(3'000'000, 'a')}}), ok(nullptr));
  EXPECT_LT(std::string(gtk_window_get_title(window_->window())).size(), 4096u);

  EXPECT_EQ(call("plugin:window|is_maximized"), ok(false));
  EXPECT_EQ(call("plugin:window|is_fullscreen"), ok(false));
  EXPECT_EQ(call("plugin:window|scale_factor"), ok(1.0));
  // Without a button held, a drag does not start and the call still answers.
  for (const char* command :
       {"plugin:window|start_dragging", "plugin:window|minimize", "plugin:window|toggle_maximize",
        "plugin:window|internal_toggle_maximize"})
    EXPECT_EQ(call(command), ok(nullptr)) << command;
  EXPECT_EQ(call("plugin:window|set_fullscreen", {{"value", true}}), ok(nullptr));

  EXPECT_EQ(call("plugin:window|set_title", {{"value", 7}}),
            err("invalid args `value` for command `plugin:window|set_title`: invalid type: "
                "integer `7`, expected a string"));
}

TEST_F(PluginCommandsTest, CloseAsksThePageThatListensAndOtherwiseEndsTheWindow) {
  EXPECT_EQ(call("plugin:event|listen", {{"event", "window:close-requested"}}), ok(nullptr));
  EXPECT_TRUE(window_->listens("window:close-requested"));
  EXPECT_EQ(call("plugin:window|close"), ok(nullptr));
  // The close runs after the reply, from the main loop: give it a turn.
  drain();
  EXPECT_NE(shell_->windows().find("main"), nullptr) << "the listening page decides";

  EXPECT_EQ(call("plugin:event|unlisten", {{"event", "window:close-requested"}}), ok(nullptr));
  EXPECT_FALSE(window_->listens("window:close-requested"));
  EXPECT_EQ(call("plugin:window|close"), ok(nullptr));
  run_until([&] { return shell_->windows().find("main") == nullptr; });
  EXPECT_EQ(shell_->windows().find("main"), nullptr);
}

TEST_F(PluginCommandsTest, DestroyEndsTheWindowWithoutAskingThePage) {
  EXPECT_EQ(call("plugin:event|listen", {{"event", "window:close-requested"}}), ok(nullptr));
  EXPECT_EQ(call("plugin:window|destroy"), ok(nullptr));
  run_until([&] { return shell_->windows().find("main") == nullptr; });
  EXPECT_EQ(shell_->windows().find("main"), nullptr);
}

TEST_F(PluginCommandsTest, ClipboardTextGoesToTheDesktopClipboardAndBack) {
  EXPECT_EQ(call("plugin:clipboard-manager|write_text", {{"text", "第一行\nsecond line"}}),
            ok(nullptr));
  EXPECT_EQ(call("plugin:clipboard-manager|read_text"), ok("第一行\nsecond line"));
  // Text is no image.
  EXPECT_EQ(call("plugin:clipboard-manager|read_image"), ok(nullptr));
}

TEST_F(PluginCommandsTest, AutostartWritesReadsAndHidesTheEntryInTheConfigurationFolder) {
  const fs::path entry = desktop().folder / "config/autostart/com.vorlane.desktop.desktop";
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));

  EXPECT_EQ(call("plugin:autostart|enable"), ok(nullptr));
  ASSERT_TRUE(fs::exists(entry));
  EXPECT_NE(read_file(entry).find("/opt/Vorlane/vorlane"), std::string::npos);
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(true));

  EXPECT_EQ(call("plugin:autostart|disable"), ok(nullptr));
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(false));
  EXPECT_EQ(call("plugin:autostart|enable"), ok(nullptr));
  EXPECT_EQ(call("plugin:autostart|is_enabled"), ok(true));
}

TEST_F(PluginCommandsTest, DialogsTakeTheirAnswersFromTheQueueAndRecordTheirOptions) {
  {
    std::ofstream queue(folder_ / "dialogs");
    queue << "[\"/docs/a.md\", \"/docs/b.md\"]\n\"/docs/out.html\"\nnull\ntrue\n";
  }
  const Json markdown = {{"name", "Markdown"}, {"extensions", Json::array({"md", "markdown"})}};
  Json open_options = {{"title", "Open"}, {"multiple", true}};
  open_options["filters"] = Json::array({markdown});
  EXPECT_EQ(call("plugin:dialog|open", {{"options", open_options}}),
            ok(Json::array({"/docs/a.md", "/docs/b.md"})));
  EXPECT_EQ(call("plugin:dialog|save", {{"options", {{"defaultPath", "/docs/out.html"}}}}),
            ok("/docs/out.html"));
  EXPECT_EQ(call("plugin:dialog|open"), ok(nullptr)) << "options may be left out";
  EXPECT_EQ(call("plugin:dialog|message", {{"message", "Saved"}, {"kind", "info"}}), ok(nullptr));
  EXPECT_EQ(call("plugin:dialog|message", {{"message", "again"}}), err("dialog queue is empty"));

  std::istringstream log(read_file(folder_.string() + "/dialogs.log"));
  std::string line;
  std::vector<Json> recorded;
  while (std::getline(log, line)) recorded.push_back(Json::parse(line));
  ASSERT_GE(recorded.size(), 4u);
  EXPECT_EQ(recorded[0], (Json{{"kind", "open"}, {"options", open_options}}));
  EXPECT_EQ(recorded[1]["kind"], "save");
  EXPECT_EQ(recorded[3]["options"]["message"], "Saved");

  EXPECT_EQ(call("plugin:dialog|open", {{"options", {{"multiple", "yes"}}}})["err"].is_string(),
            true);
}

TEST_F(PluginCommandsTest, OpenerHandsOnlyWebMailAndPhoneAddressesToTheDesktop) {
  for (const char* url : {"https://example.com/a?b=c", "mailto:someone@example.com"})
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", url}}), ok(nullptr)) << url;
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "vorlane://localhost/"})
    EXPECT_EQ(call("plugin:opener|open_url", {{"url", url}}),
              err(std::string("Not allowed to open url ") + url))
        << url;
  const std::string log = read_file(folder_ / "opener.log");
  EXPECT_NE(log.find("\"https://example.com/a?b=c\""), std::string::npos) << log;
  EXPECT_NE(log.find("\"mailto:someone@example.com\""), std::string::npos) << log;
  EXPECT_EQ(log.find("passwd"), std::string::npos) << log;

  // A path that is not there is refused before anything is handed on.
  const std::string missing = (folder_ / "gone.md").string();
  EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"paths", Json::array({missing})}}),
            err("No such file or directory (os error 2)"));
  EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"path", missing}}),
            err("No such file or directory (os error 2)"));
  EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", {{"paths", Json::array()}}),
            err("no path to reveal"));
}

TEST_F(PluginCommandsTest, UpdaterSchedulesAtOnceAndReportsAnUnreachableServer) {
  EXPECT_EQ(call("plugin:updater|schedule_checks",
                 {{"firstDelay", nullptr}, {"interval", nullptr}, {"timeout", 1000}}),
            ok(nullptr));
  const Json checked = call("plugin:updater|check", {{"timeout", 1000}});
  ASSERT_TRUE(checked.contains("err")) << checked;
  EXPECT_FALSE(checked["err"].get<std::string>().empty());
}

TEST_F(PluginCommandsTest, CommandsOutsideTheCapabilityOrTheModuleAreRefused) {
  EXPECT_EQ(call("plugin:window|set_always_on_top", {{"value", true}}),
            err("plugin:window|set_always_on_top not allowed on window \"main\""));
  for (const char* command : {"plugin:updater|download", "plugin:updater|install"}) {
    const Json refused = call(command);
    ASSERT_TRUE(refused.contains("err")) << command;
    EXPECT_NE(refused["err"].get<std::string>().find("one step"), std::string::npos) << refused;
  }
  EXPECT_EQ(call("plugin:nothing|here"), err("Command plugin:nothing|here not found"));
}

}  // namespace
}  // namespace vorlane::shell
