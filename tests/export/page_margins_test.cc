// The page's own margins, from the answer of the script that reads its
// `@page` rules, in millimetres for the print operation's sheet, and the
// colour it asks the sheet to be filled with.
#include "export/page_margins.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(PageMarginsTest, AbsoluteCssLengthsBecomeMillimetres) {
  struct Case {
    const char* text;
    std::optional<double> mm;
  };
  const Case cases[] = {
      {"14mm", 14},   {"1.5cm", 15}, {"1in", 25.4},  {"72pt", 25.4},    {"6pc", 25.4},
      {"96px", 25.4}, {"40Q", 10},   {" 15MM ", 15}, {"0", 0},          {".5mm", 0.5},
      {"2", {}},      {"-3mm", {}},  {"10%", {}},    {"2em", {}},       {"auto", {}},
      {"", {}},       {"mm", {}},    {"14 mm", {}},  {"calc(1mm)", {}},
  };
  for (const auto& c : cases) {
    const auto mm = css_length_in_mm(c.text);
    ASSERT_EQ(mm.has_value(), c.mm.has_value()) << c.text;
    if (mm) {
      EXPECT_NEAR(*mm, *c.mm, 1e-9) << c.text;
    }
  }
}

TEST(PageMarginsTest, SidesTheAnswerLeavesOutOrCannotMeasureKeepTheSheetsDefault) {
  struct Case {
    const char* answer;
    PageMargins margins;
  };
  const Case cases[] = {
      {R"({"top":"14mm","right":"15mm","bottom":"14mm","left":"15mm"})", {14, 15, 14, 15}},
      {R"({"top":"0px","right":"0px","bottom":"0px","left":"0px"})", {0, 0, 0, 0}},
      {R"({"top":"1cm"})", {10, {}, {}, {}}},
      {R"({"top":"auto","left":5,"right":"10mm"})", {{}, 10, {}, {}}},
      {R"({})", {}},
      {R"(null)", {}},
      {R"("14mm")", {}},
      {R"(not json)", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page_margins_from_script_answer(c.answer), c.margins) << c.answer;
}

TEST(PageMarginsTest, TheSheetColourIsTheAnswersBackgroundText) {
  struct Case {
    const char* answer;
    const char* background;
  };
  const Case cases[] = {
      {R"({"top":"14mm","background":"#181a1f"})", "#181a1f"},
      {R"j({"background":"rgba(0, 0, 0, 0)"})j", "rgba(0, 0, 0, 0)"},
      {R"({"top":"14mm"})", ""},
      {R"({"background":7})", ""},
      {R"(not json)", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(page_background_from_script_answer(c.answer), c.background) << c.answer;
}

}  // namespace
}  // namespace vorlane
