// draw_diagrams called as the export page calls it: the JSON message goes
// through the shell's message handling and the command's body to the real
// hidden views on a private X server, which load the program's own
// diagram page and Mermaid. Held to: the drawings come back in the
// diagrams' order under their ids, a refused diagram answers null, an
// empty list answers at once, bad arguments are refused, each view draws in
// a web process of its own and the views are gone once the drawing ends —
// also when the asking window closes meanwhile.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "base/child_processes.h"
#include "base/json.h"
#include "core/app_state.h"
#include "export/diagram_drawing.h"
#include "gtk/private_desktop.h"
#include "gtk/test_shell.h"
#include "shell/app_window.h"
#include "shell/logic/bridge_limits.h"
#include "shell/reply_sink.h"
#include "shell/shell.h"
#include "shell/shell_config.h"

namespace vorlane::shell {
namespace {

testing::PrivateDesktop& desktop() {
  static testing::PrivateDesktop shared("diagram-views",
                                        {{"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"}});
  return shared;
}

// The web processes this process has started and that still run.
int web_process_count() {
  return static_cast<int>(child_processes_named(::getpid(), "WebKitWebProces", 0).size());
}

class DiagramViewsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!desktop().ready) GTEST_SKIP() << "Xvfb is not available";
    LaunchOptions options;
    AppPaths paths;
    paths.config_dir = (desktop().folder / "config").string();
    paths.temp_dir = desktop().folder.string();
    shell_ = std::make_unique<Shell>(options, paths);
    testing::start_test_shell(*shell_);
    window_ = testing::add_main_window(*shell_);
    ASSERT_NE(window_, nullptr);
    // The web processes a shell starts for its own page (none is loaded
    // here) are not the views'.
    baseline_processes_ = web_process_count();
  }

  void TearDown() override {
    run_until([] { return false; }, std::chrono::milliseconds(50));
    shell_.reset();
  }

  // Sends draw_diagrams with `args` as the page does and returns the reply
  // {"ok": ...} or {"err": ...}; meanwhile `while_waiting` runs at each turn
  // of the main loop.
  Json draw(
      Json args, const std::function<void()>& while_waiting = [] {}) {
    const Json message = {{"cmd", "draw_diagrams"}, {"args", std::move(args)}};
    std::optional<std::string> reply;
    auto sink = ReplySink::create_for_receiver([&](const std::string& text) { reply = text; },
                                               kMaxBridgeMessageLength);
    shell_->handle_message(*window_, message.dump(), sink);
    run_until(
        [&] {
          while_waiting();
          return reply.has_value();
        },
        std::chrono::minutes(2));
    if (!reply) return Json{{"err", "no reply"}};
    return Json::parse(*reply);
  }

  // Runs the main loop until `done` holds or `limit` has passed.
  template <typename Done>
  static void run_until(Done done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < deadline)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  }

  // Waits (running the main loop) until the views' web processes are gone.
  bool views_gone() {
    run_until([&] { return web_process_count() <= baseline_processes_; }, std::chrono::minutes(1));
    return web_process_count() <= baseline_processes_;
  }

  static Json diagrams(std::initializer_list<std::pair<const char*, const char*>> list) {
    Json result = Json::array();
    for (const auto& [id, source] : list) result.push_back({{"id", id}, {"source", source}});
    return result;
  }

  std::unique_ptr<Shell> shell_;
  AppWindow* window_ = nullptr;
  int baseline_processes_ = 0;
};

TEST_F(DiagramViewsTest, DrawingsComeBackInOrderWithRefusalsAsNull) {
  const Json args = {
      {"diagrams", diagrams({{"export-mmd-1", "graph TD\n  A[Alpha] --> B[Beta]"},
                             {"export-mmd-2", "this is no diagram"},
                             {"export-mmd-3", "pie\n  \"Gamma\" : 3\n  \"Delta\" : 1"},
                             {"export-mmd-5", "sequenceDiagram\n  Ann->>Bo: Epsilon"}})},
      {"theme", "neutral"},
      {"width", 700}};
  const Json reply = draw(args);
  ASSERT_TRUE(reply.contains("ok")) << reply.dump().substr(0, 500);
  const Json& drawn = reply["ok"];
  ASSERT_EQ(drawn.size(), 4u);
  const struct {
    std::size_t index;
    const char* id;
    const char* label;
  } expected[] = {
      {0, "export-mmd-1", "Alpha"}, {2, "export-mmd-3", "Gamma"}, {3, "export-mmd-5", "Epsilon"}};
  for (const auto& e : expected) {
    ASSERT_TRUE(drawn[e.index].is_string()) << e.id;
    const std::string svg = drawn[e.index].get<std::string>();
    EXPECT_EQ(svg.rfind("<svg", 0), 0u) << e.id;
    EXPECT_NE(svg.find(std::string("id=\"") + e.id + "\""), std::string::npos) << e.id;
    EXPECT_NE(svg.find(e.label), std::string::npos) << e.id;
  }
  EXPECT_TRUE(drawn[1].is_null());
  EXPECT_TRUE(views_gone());
}

TEST_F(DiagramViewsTest, ManyDiagramsAreSharedAmongViewsOfTheirOwnProcesses) {
  constexpr int kCount = 40;
  Json list = Json::array();
  for (int i = 0; i < kCount; ++i)
    list.push_back({{"id", "d-" + std::to_string(i)},
                    {"source", "graph LR\n  N" + std::to_string(i) + "[Node " + std::to_string(i) +
                                   "] --> M[End]"}});
  int most_processes = 0;
  const Json reply = draw({{"diagrams", list}, {"theme", "dark"}, {"width", 900}}, [&] {
    most_processes = std::max(most_processes, web_process_count() - baseline_processes_);
  });
  ASSERT_TRUE(reply.contains("ok")) << reply.dump().substr(0, 500);
  ASSERT_EQ(reply["ok"].size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    const std::string svg = reply["ok"][i].get<std::string>();
    EXPECT_NE(svg.find("id=\"d-" + std::to_string(i) + "\""), std::string::npos) << i;
    EXPECT_NE(svg.find("Node " + std::to_string(i) + "<"), std::string::npos) << i;
  }
  const auto views =
      static_cast<int>(diagram_view_count(std::thread::hardware_concurrency(), kCount));
  EXPECT_EQ(most_processes, views);
  EXPECT_TRUE(views_gone());
}

TEST_F(DiagramViewsTest, EmptyListsAndBadArgumentsAnswerWithoutViews) {
  EXPECT_EQ(draw({{"diagrams", Json::array()}, {"theme", "default"}, {"width", 800}}),
            (Json{{"ok", Json::array()}}));
  const struct {
    Json args;
    const char* error_part;
  } refused[] = {
      {{{"diagrams", diagrams({{"a", "pie"}})}, {"theme", "forest"}, {"width", 800}},
       "unknown variant `forest`"},
      {{{"diagrams", "graph TD"}, {"theme", "default"}, {"width", 800}}, "expected a sequence"},
      {{{"diagrams", Json::array({{{"id", "a"}}})}, {"theme", "default"}, {"width", 800}},
       "missing field `source`"},
      {{{"diagrams", diagrams({{"a", "pie"}})}, {"theme", "default"}}, "width"},
      {{{"diagrams", Json::array({{{"id", "a"}, {"source", std::string("pie\0x", 5)}}})},
        {"theme", "default"},
        {"width", 800}},
       "NUL"},
  };
  for (const auto& c : refused) {
    const Json reply = draw(c.args);
    ASSERT_TRUE(reply.contains("err")) << c.args.dump();
    EXPECT_NE(reply["err"].get<std::string>().find(c.error_part), std::string::npos)
        << reply["err"];
  }
  EXPECT_EQ(web_process_count(), baseline_processes_);
}

TEST_F(DiagramViewsTest, ClosingTheAskingWindowEndsTheDrawing) {
  Json list = Json::array();
  for (int i = 0; i < 400; ++i)
    list.push_back({{"id", "c-" + std::to_string(i)},
                    {"source", "graph TD\n  A" + std::to_string(i) + " --> B"}});
  bool closed = false;
  const Json reply = draw({{"diagrams", list}, {"theme", "default"}, {"width", 800}}, [&] {
    // Once the views are up and drawing, the window goes.
    if (!closed && web_process_count() > baseline_processes_) {
      closed = true;
      window_->destroy();
    }
  });
  ASSERT_TRUE(closed);
  ASSERT_TRUE(reply.contains("err")) << reply.dump().substr(0, 300);
  EXPECT_TRUE(views_gone());
}

}  // namespace
}  // namespace vorlane::shell
