// Viewer windows through the dispatcher: which requests open a window and
// with what title and theme, the numbers they take, the stored data each
// viewer page reads back, and the entries going with their windows.
#include "visual_preview/visual_preview.h"

#include <gtest/gtest.h>

#include <string>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;

constexpr const char* kEnglishTitle = "Vorlane \u2014 Diagram and formula preview";
constexpr const char* kChineseTitle =
    "\u6c83\u5c9a \u2014 \u56fe\u8868\u4e0e\u516c\u5f0f\u9884\u89c8";

Json request(const std::string& kind, const std::string& source, const std::string& locale,
             const std::string& theme) {
  Json data = Json::object();
  data["kind"] = kind;
  data["source"] = source;
  data["locale"] = locale;
  data["theme"] = theme;
  Json arguments = Json::object();
  arguments["data"] = data;
  return arguments;
}

// The number in the label of the viewer the harness's shell opened last.
std::uint64_t last_number(CommandHarness& harness) {
  const auto opened = harness.shell().opened_viewers();
  if (opened.empty()) return 0;
  return std::stoull(opened.back().label.substr(kViewerLabelPrefix.size()));
}

std::size_t stored_entries() {
  auto& table = preview_store();
  std::lock_guard lock(table.mutex);
  return table.value.size();
}

TEST(VisualPreviewTest, OpensAViewerThatReadsItsOwnData) {
  CommandHarness harness;
  auto opened = harness.call("open_visual_preview", request("math", "x^2", "en", "dark"));
  ASSERT_TRUE(opened.ok()) << opened.error();
  EXPECT_EQ(*opened, Json(nullptr));

  const auto viewers = harness.shell().opened_viewers();
  ASSERT_EQ(viewers.size(), 1u);
  EXPECT_EQ(viewers[0].label.rfind("visual-preview-", 0), 0u);
  EXPECT_EQ(viewers[0].title, kEnglishTitle);
  EXPECT_TRUE(viewers[0].dark);

  // Read twice: a reload of the viewer page finds the same data.
  for (int i = 0; i < 2; ++i) {
    auto data = harness.call("get_visual_preview", Json::object(), viewers[0].label);
    ASSERT_TRUE(data.ok()) << data.error();
    EXPECT_EQ(data->dump(), R"({"kind":"math","source":"x^2","locale":"en","theme":"dark"})");
  }
  harness.shell().close_window(viewers[0].label);
}

TEST(VisualPreviewTest, TitleAndThemeFollowOnlyTheExactValues) {
  struct Case {
    const char* locale;
    const char* theme;
    const char* title;
    bool dark;
  };
  const Case cases[] = {
      {"en", "dark", kEnglishTitle, true},    {"zh", "light", kChineseTitle, false},
      {"EN", "Dark", kChineseTitle, false},   {"en-US", "system", kChineseTitle, false},
      {"", "", kChineseTitle, false},         {"en", "DARK", kEnglishTitle, false},
      {" en", "dark ", kChineseTitle, false},
  };
  for (const auto& c : cases) {
    CommandHarness harness;
    auto opened =
        harness.call("open_visual_preview", request("mermaid", "graph TD", c.locale, c.theme));
    ASSERT_TRUE(opened.ok()) << opened.error();
    const auto viewers = harness.shell().opened_viewers();
    ASSERT_EQ(viewers.size(), 1u);
    EXPECT_EQ(viewers[0].title, c.title) << "locale " << c.locale;
    EXPECT_EQ(viewers[0].dark, c.dark) << "theme " << c.theme;
    harness.shell().close_window(viewers[0].label);
  }
}

TEST(VisualPreviewTest, RefusedRequestsStoreNothingAndTakeNoNumber) {
  struct Case {
    const char* window;
    const char* kind;
  };
  const Case cases[] = {
      {"main", "Math"},  {"main", "MERMAID"},          {"main", "image"},   {"main", ""},
      {"main", "math "}, {"visual-preview-1", "math"}, {"Main", "mermaid"},
  };
  CommandHarness harness;
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "a", "en", "light")).ok());
  const std::uint64_t before = last_number(harness);
  const std::size_t entries = stored_entries();
  for (const auto& c : cases) {
    // The dispatcher's allow-list answers a viewer window first; the body
    // keeps its own check, so it is run directly here, past the allow-list.
    CommandContext context{harness.state(), harness.shell(), harness.dispatcher().runtime(),
                           harness.paths(), c.window};
    const Json arguments = request(c.kind, "x", "en", "light");
    Reply refused = run_command(*find_command("open_visual_preview"), context, &arguments);
    ASSERT_FALSE(refused.ok()) << c.window << " " << c.kind;
    EXPECT_EQ(refused.error(), "invalid preview request");
    if (std::string(c.window) == "main") {
      auto reply = harness.call("open_visual_preview", request(c.kind, "x", "en", "light"));
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error(), "invalid preview request");
    }
  }
  EXPECT_EQ(stored_entries(), entries);
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "b", "en", "light")).ok());
  EXPECT_EQ(last_number(harness), before + 1);
  for (const auto& viewer : harness.shell().opened_viewers())
    harness.shell().close_window(viewer.label);
}

TEST(VisualPreviewTest, AViewerWindowIsRefusedByTheAllowList) {
  CommandHarness harness;
  auto reply =
      harness.call("open_visual_preview", request("math", "x", "en", "light"), "visual-preview-7");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "open_visual_preview not allowed on window \"visual-preview-7\"");
  EXPECT_TRUE(harness.shell().opened_viewers().empty());
}

TEST(VisualPreviewTest, NumbersAreNeverGivenTwice) {
  CommandHarness harness;
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "1", "en", "light")).ok());
  const std::uint64_t first = last_number(harness);
  EXPECT_GE(first, 1u);
  harness.shell().close_window(harness.shell().opened_viewers().back().label);

  // Closed: the next one still gets the next number.
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "2", "en", "light")).ok());
  EXPECT_EQ(last_number(harness), first + 1);

  // A failed build keeps its number and its entry goes.
  const std::size_t entries = stored_entries();
  harness.shell().fail_viewer_builds("no display");
  auto failed = harness.call("open_visual_preview", request("math", "3", "en", "light"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no display");
  EXPECT_EQ(stored_entries(), entries);
  auto orphan = harness.call("get_visual_preview", Json::object(),
                             "visual-preview-" + std::to_string(first + 2));
  ASSERT_FALSE(orphan.ok());
  EXPECT_EQ(orphan.error(), "preview unavailable");

  harness.shell().fail_viewer_builds(std::nullopt);
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "4", "en", "light")).ok());
  EXPECT_EQ(last_number(harness), first + 3);
  for (const auto& viewer : harness.shell().opened_viewers())
    harness.shell().close_window(viewer.label);
}

TEST(VisualPreviewTest, ClosingOneViewerLeavesTheOthersData) {
  CommandHarness harness;
  const Json same = request("mermaid", "graph TD; A-->B", "zh", "light");
  ASSERT_TRUE(harness.call("open_visual_preview", same).ok());
  ASSERT_TRUE(harness.call("open_visual_preview", same).ok());
  const auto viewers = harness.shell().opened_viewers();
  ASSERT_EQ(viewers.size(), 2u);
  EXPECT_NE(viewers[0].label, viewers[1].label);

  harness.shell().close_window(viewers[0].label);
  auto gone = harness.call("get_visual_preview", Json::object(), viewers[0].label);
  ASSERT_FALSE(gone.ok());
  EXPECT_EQ(gone.error(), "preview unavailable");
  auto kept = harness.call("get_visual_preview", Json::object(), viewers[1].label);
  ASSERT_TRUE(kept.ok()) << kept.error();
  EXPECT_EQ((*kept)["source"], "graph TD; A-->B");
  harness.shell().close_window(viewers[1].label);
}

TEST(VisualPreviewTest, DestroyingAWindowWithoutAnEntryChangesNothing) {
  CommandHarness harness;
  ASSERT_TRUE(harness.call("open_visual_preview", request("math", "k", "en", "light")).ok());
  const std::size_t entries = stored_entries();
  remove_preview_on_destroy("main");
  remove_preview_on_destroy("visual-preview-0");
  EXPECT_EQ(stored_entries(), entries);
  harness.shell().close_window(harness.shell().opened_viewers().back().label);
  EXPECT_EQ(stored_entries(), entries - 1);
}

TEST(VisualPreviewTest, TheMainWindowHasNoPreview) {
  CommandHarness harness;
  auto reply = harness.call("get_visual_preview", Json::object(), "main");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "preview unavailable");
}

TEST(VisualPreviewTest, DataIsDecodedAsARecord) {
  struct Case {
    const char* arguments;
    const char* error;  // nullptr: accepted
  };
  const Case cases[] = {
      {R"({"data": ["math", "x^2", "en", "dark"]})", nullptr},
      {R"({"data": {"kind": "math", "source": "x", "locale": "en", "theme": "dark", "extra": 1}})",
       nullptr},
      {R"({"data": {"kind": "math", "source": "x", "locale": "en"}})",
       "invalid args `data` for command `open_visual_preview`: missing field `theme`"},
      {R"({"data": ["math", "x", "en"]})",
       "invalid args `data` for command `open_visual_preview`: invalid length 3, expected "
       "struct PreviewData with 4 elements"},
      {R"({"data": "math"})",
       "invalid args `data` for command `open_visual_preview`: invalid type: string \"math\", "
       "expected struct PreviewData"},
      {R"({"data": {"kind": 1, "source": "x", "locale": "en", "theme": "dark"}})",
       "invalid args `data` for command `open_visual_preview`: invalid type: integer `1`, "
       "expected a string"},
      {R"({})",
       "invalid args `data` for command `open_visual_preview`: command open_visual_preview "
       "missing required key data"},
  };
  for (const auto& c : cases) {
    CommandHarness harness;
    const std::size_t entries = stored_entries();
    auto reply = harness.call_text("open_visual_preview", c.arguments);
    if (c.error == nullptr) {
      ASSERT_TRUE(reply.ok()) << c.arguments << ": " << reply.error();
      ASSERT_EQ(harness.shell().opened_viewers().size(), 1u);
      harness.shell().close_window(harness.shell().opened_viewers()[0].label);
    } else {
      ASSERT_FALSE(reply.ok()) << c.arguments;
      EXPECT_EQ(reply.error(), c.error);
      EXPECT_TRUE(harness.shell().opened_viewers().empty());
    }
    EXPECT_EQ(stored_entries(), entries) << c.arguments;
  }
}

}  // namespace
}  // namespace vorlane
