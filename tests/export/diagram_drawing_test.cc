// The command's side of drawing diagrams in the shell's views: how many
// views a drawing gets, and the wait for the shell's reports — drawings
// kept in the diagrams' order whatever order they come in (or handed on
// as they come), a late or repeated report ignored, the shell's error
// passed on, and a drawing that stops making progress cancelled.
#include "export/diagram_drawing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

TEST(DiagramViewCount, LeavesACoreToTheWindowAndStartsAViewPerEightDiagrams) {
  const struct {
    std::size_t cores, diagrams, views;
  } cases[] = {
      {8, 0, 0}, {1, 100, 0}, {2, 100, 1}, {3, 100, 2}, {8, 1, 1},
      {8, 8, 1}, {8, 9, 2},   {8, 24, 3},  {8, 569, 4}, {64, 569, kMaxDiagramViews},
  };
  for (const auto& c : cases)
    EXPECT_EQ(diagram_view_count(c.cores, c.diagrams), c.views)
        << c.cores << " cores, " << c.diagrams << " diagrams";
}

// A shell whose views report what the test scripts, from a thread of their
// own as the main thread would.
class ScriptedShell : public testing::FakeShell {
 public:
  using Script = std::function<void(const DiagramDrawingRequest&, std::function<void(Status)>)>;
  explicit ScriptedShell(Script script) : script_(std::move(script)) {}
  ~ScriptedShell() override {
    if (thread_.joinable()) thread_.join();
  }

  std::function<void()> draw_diagrams(DiagramDrawingRequest request,
                                      std::function<void(Status)> done) override {
    thread_ = std::thread(
        [this, request = std::move(request), done = std::move(done)] { script_(request, done); });
    return [this] { cancelled = true; };
  }

  std::atomic<bool> cancelled{false};

 private:
  Script script_;
  std::thread thread_;
};

DiagramDrawingRequest three_diagrams() {
  DiagramDrawingRequest request;
  request.diagrams = {{"a", "graph TD; A"}, {"b", "refused"}, {"c", "pie"}};
  request.theme = "neutral";
  return request;
}

TEST(DrawDiagramsInViews, KeepsTheDiagramsOrderAndIgnoresRepeatedReports) {
  ScriptedShell shell([](const DiagramDrawingRequest& request, auto done) {
    request.drawn(2, "<svg id=\"c\"/>");
    request.drawn(1, std::nullopt);
    request.drawn(2, "<svg id=\"late\"/>");
    request.drawn(7, "<svg id=\"none\"/>");
    request.drawn(0, "<svg id=\"a\"/>");
    done(ok_status());
    request.drawn(0, "<svg id=\"after\"/>");
  });
  auto drawn = draw_diagrams_in_views(shell, three_diagrams());
  ASSERT_TRUE(drawn) << drawn.error();
  const std::vector<std::optional<std::string>> expected = {"<svg id=\"a\"/>", std::nullopt,
                                                            "<svg id=\"c\"/>"};
  EXPECT_EQ(*drawn, expected);
}

TEST(DrawDiagramsInViews, HandsEachDrawingOnAsItComesAndNothingAfterTheEnd) {
  std::vector<std::pair<std::size_t, std::optional<std::string>>> received;
  std::atomic<bool> ended{false};
  ScriptedShell shell([&](const DiagramDrawingRequest& request, auto done) {
    request.drawn(2, "<svg id=\"c\"/>");
    request.drawn(2, "<svg id=\"again\"/>");
    request.drawn(1, std::nullopt);
    request.drawn(0, "<svg id=\"a\"/>");
    done(ok_status());
    // A report the shell still had queued, after the wait returned.
    while (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    request.drawn(0, "<svg id=\"after\"/>");
  });
  Status drawn = draw_diagrams_in_views(shell, three_diagrams(),
                                        [&](std::size_t index, std::optional<std::string> svg) {
                                          received.emplace_back(index, std::move(svg));
                                        });
  const std::size_t at_end = received.size();
  ended = true;
  ASSERT_TRUE(drawn) << drawn.error();
  const std::vector<std::pair<std::size_t, std::optional<std::string>>> expected = {
      {2, "<svg id=\"c\"/>"}, {1, std::nullopt}, {0, "<svg id=\"a\"/>"}};
  EXPECT_EQ(received, expected);
  EXPECT_EQ(at_end, expected.size());
}

TEST(DrawDiagramsInViews, EndsWithTheShellsErrorOrAnUnfinishedDrawing) {
  const struct {
    const char* name;
    ScriptedShell::Script script;
    const char* error;
  } cases[] = {
      {"a view failed",
       [](const DiagramDrawingRequest& request, auto done) {
         request.drawn(0, "<svg/>");
         done(make_error("A diagram view's web process ended"));
       },
       "A diagram view's web process ended"},
      {"success reported before every drawing",
       [](const DiagramDrawingRequest& request, auto done) {
         request.drawn(0, "<svg/>");
         done(ok_status());
       },
       "The diagram views ended without drawing every diagram"},
  };
  for (const auto& c : cases) {
    ScriptedShell shell(c.script);
    auto drawn = draw_diagrams_in_views(shell, three_diagrams());
    ASSERT_FALSE(drawn) << c.name;
    EXPECT_EQ(drawn.error(), c.error) << c.name;
  }
}

TEST(DrawDiagramsInViews, CancelsADrawingThatStopsMakingProgress) {
  std::atomic<bool> stop{false};
  ScriptedShell shell([&](const DiagramDrawingRequest& request, auto) {
    // One drawing, then the views go quiet.
    request.drawn(0, "<svg/>");
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  auto drawn = draw_diagrams_in_views(shell, three_diagrams(), std::chrono::milliseconds(300));
  stop = true;
  ASSERT_FALSE(drawn);
  EXPECT_EQ(drawn.error(), "Drawing the diagrams timed out");
  EXPECT_TRUE(shell.cancelled);
}

TEST(DrawDiagramsInViews, AnEmptyListAsksNoViews) {
  ScriptedShell shell([](const DiagramDrawingRequest&, auto) { FAIL() << "views were asked"; });
  auto drawn = draw_diagrams_in_views(shell, DiagramDrawingRequest{});
  ASSERT_TRUE(drawn);
  EXPECT_TRUE(drawn->empty());
}

}  // namespace
}  // namespace vorlane
