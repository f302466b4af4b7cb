// The sheet colour a page asks for, and a printed PDF whose every sheet is
// filled with it beneath what was printed.
#include "export/sheet_background.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/fake_shell.h"
#include "support/file_contents.h"
#include "support/small_pdf.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::names_in;
using testing::pages_of_pdf;
using testing::pdf_with_pages;
using testing::slurp;
using testing::spit;

TEST(SheetColourTest, CssColoursOnWhitePaper) {
  struct Case {
    const char* text;
    std::optional<SheetColour> colour;
  };
  const Case cases[] = {
      {"#181a1f", SheetColour{0x18, 0x1a, 0x1f}},
      {" #FAF6EE ", SheetColour{0xfa, 0xf6, 0xee}},
      {"#fff", SheetColour{255, 255, 255}},
      {"#0a0", SheetColour{0, 0xaa, 0}},
      {"rgb(13, 17, 23)", SheetColour{13, 17, 23}},
      {"RGB(13,17,23)", SheetColour{13, 17, 23}},
      {"rgba(13, 17, 23, 1)", SheetColour{13, 17, 23}},
      // Half transparent black on white paper is mid grey.
      {"rgba(0, 0, 0, 0.5)", SheetColour{128, 128, 128}},
      {"rgb(300, -4, 12.6)", SheetColour{255, 0, 13}},
      {"rgba(0, 0, 0, 0)", std::nullopt},
      {"transparent", std::nullopt},
      {"red", std::nullopt},
      {"", std::nullopt},
      {"#12345", std::nullopt},
      {"#ggg", std::nullopt},
      {"rgb(1, 2)", std::nullopt},
      {"rgb(1, 2, 3, 4, 5)", std::nullopt},
      {"rgb(1, 2, x)", std::nullopt},
      {"rgb(1, 2, 3", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(sheet_colour_from_css(c.text), c.colour) << c.text;
}

class PaintSheetTest : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return temp_.file(name); }
  testing::TempDir temp_;
};

TEST_F(PaintSheetTest, FillsEachWholeSheetBeneathWhatWasPrinted) {
  const std::string path = file("printed.pdf");
  // A4 portrait, then Letter landscape: each sheet is filled to its own edges.
  spit(path, pdf_with_pages({{595, 842, "BT /F1 12 Tf 72 770 Td (one) Tj ET"},
                             {792, 612, "0 0 1 rg 10 10 50 50 re f"}}));
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  const mode_t saved_umask = ::umask(022);
  Status painted = paint_sheet_background(path, SheetColour{0x0d, 0x11, 0x17});
  ::umask(saved_umask);
  ASSERT_TRUE(painted) << painted.error();

  const auto pages = pages_of_pdf(path);
  ASSERT_EQ(pages.size(), 2u);
  const std::string fill = "q 0.050980 0.066667 0.090196 rg ";
  EXPECT_EQ(pages[0].content.rfind(fill + "0.0000 0.0000 595.0000 842.0000 re f Q\n", 0), 0u)
      << pages[0].content;
  EXPECT_EQ(pages[1].content.rfind(fill + "0.0000 0.0000 792.0000 612.0000 re f Q\n", 0), 0u)
      << pages[1].content;
  // What was printed follows, unchanged, on a sheet of the same size.
  EXPECT_TRUE(pages[0].content.ends_with("BT /F1 12 Tf 72 770 Td (one) Tj ET")) << pages[0].content;
  EXPECT_TRUE(pages[1].content.ends_with("0 0 1 rg 10 10 50 50 re f")) << pages[1].content;
  EXPECT_EQ(pages[1].media_box.urx, 792);
  EXPECT_EQ(pages[1].media_box.ury, 612);

  EXPECT_EQ(testing::mode_of(path), 0640u) << "the file keeps its permissions";
  EXPECT_EQ(names_in(temp_.path()), std::vector<std::string>{"printed.pdf"});
}

TEST_F(PaintSheetTest, AFileThatIsNoPdfIsAnErrorAndStaysAsItWas) {
  const std::string path = file("printed.pdf");
  spit(path, "%PDF-<p>not a PDF</p>");

  Status painted = paint_sheet_background(path, SheetColour{0, 0, 0});

  ASSERT_FALSE(painted);
  EXPECT_FALSE(painted.error().empty());
  EXPECT_EQ(slurp(path), "%PDF-<p>not a PDF</p>");
  EXPECT_EQ(names_in(temp_.path()), std::vector<std::string>{"printed.pdf"});
  EXPECT_EQ(paint_sheet_background(file("missing.pdf"), SheetColour{0, 0, 0}).error(),
            "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vorlane
