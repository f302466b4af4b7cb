// The checks a clipboard image passes before the shell makes a picture of
// it: the size in the query, and the byte count of the body.
#include "shell/logic/clipboard_image.h"

#include <gtest/gtest.h>

namespace vorlane::shell {
namespace {

TEST(ClipboardImageTest, SizeComesFromTheQuery) {
  struct Case {
    const char* query;
    std::uint32_t width;  // 0: refused
    std::uint32_t height;
  };
  const Case cases[] = {
      {"width=864&height=664", 864, 664},
      {"height=2&width=3", 3, 2},
      {"width=8192&height=1953", 8192, 1953},
      {"width=1&height=1&x=9", 1, 1},
      {"width=0&height=10", 0, 0},
      {"width=8193&height=10", 0, 0},
      {"width=-1&height=10", 0, 0},
      {"width=+4&height=10", 0, 0},
      {"width=4.0&height=10", 0, 0},
      {"width= 4&height=10", 0, 0},
      {"width=4&height=", 0, 0},
      {"width=4", 0, 0},
      {"", 0, 0},
      {"width=99999999999&height=1", 0, 0},
      // Each side allowed, the area not.
      {"width=8192&height=1954", 0, 0},
      {"width=4000&height=4001", 0, 0},
      {"width=4000&height=4000", 4000, 4000},
  };
  for (const auto& c : cases) {
    auto size = clipboard_image_size(c.query);
    if (c.width == 0) {
      ASSERT_FALSE(size.ok()) << c.query;
      EXPECT_EQ(size.error().rfind("invalid image size: ", 0), 0u) << c.query;
      continue;
    }
    ASSERT_TRUE(size.ok()) << c.query << ": " << size.error();
    EXPECT_EQ(size->width, c.width) << c.query;
    EXPECT_EQ(size->height, c.height) << c.query;
  }
}

TEST(ClipboardImageTest, TheBodyMustHoldExactlyThePixels) {
  const ClipboardImageSize size{864, 664};
  EXPECT_TRUE(check_clipboard_image_length(size, 864ull * 664 * 4).ok());
  for (std::uint64_t length : {0ull, 864ull * 664 * 4 - 1, 864ull * 664 * 4 + 1, 864ull * 664}) {
    Status checked = check_clipboard_image_length(size, length);
    ASSERT_FALSE(checked.ok()) << length;
    EXPECT_EQ(checked.error(), "invalid image data: " + std::to_string(length) +
                                   " bytes, expected 2294784 (4 x width x height)");
  }
}

}  // namespace
}  // namespace vorlane::shell
