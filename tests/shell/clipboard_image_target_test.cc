// Which clipboard format a paste reads as an image.
#include "shell/logic/clipboard_image_target.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlane::shell {
namespace {

struct TargetCase {
  const char* name;
  std::vector<std::string> targets;
  std::optional<std::string> chosen;
};

TEST(ClipboardImageTarget, PrefersPngThenTheFirstImage) {
  const TargetCase cases[] = {
      {"png among others", {"TARGETS", "image/jpeg", "image/png", "text/plain"}, "image/png"},
      {"first image without png", {"TIMESTAMP", "image/bmp", "image/jpeg"}, "image/bmp"},
      {"type names in any case", {"text/html", "IMAGE/JPEG"}, "IMAGE/JPEG"},
      {"text only", {"UTF8_STRING", "text/html", "STRING"}, std::nullopt},
      {"nothing offered", {}, std::nullopt},
      {"a bare prefix is no type", {"image/"}, std::nullopt},
      {"names that only contain image", {"x-image/png", "application/image"}, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(clipboard_image_target(c.targets), c.chosen) << c.name;
}

}  // namespace
}  // namespace vorlane::shell
