// The rules for an image the page puts on the clipboard.
//
// Script messages cannot carry binary data on WebKitGTK, so the page POSTs
// the pixels as raw RGBA bytes to its own scheme at
// vorlane://localhost/__clipboard/image?width=W&height=H. These functions
// check what arrives before any image is made of it: sides of 1 to 8192
// pixels, at most 16,000,000 pixels in all, and exactly 4 · W · H bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::shell {

// The path the page posts clipboard images to.
inline constexpr std::string_view kClipboardImagePath = "/__clipboard/image";
// The platform command the post stands for, held to the caller's
// capability list like any other.
inline constexpr std::string_view kWriteImageCommand = "plugin:clipboard-manager|write_image";

inline constexpr std::uint32_t kMaxImageSide = 8192;
inline constexpr std::uint64_t kMaxImagePixels = 16'000'000;

struct ClipboardImageSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // 4 · width · height.
  std::uint64_t byte_length() const { return 4ull * width * height; }
};

// Reads "width" and "height" from a URL query ("width=400&height=300";
// order free, other parameters ignored). Each must be plain decimal digits
// (no sign, no spaces) naming 1 to 8192, and together at most 16,000,000
// pixels. Errors name what is wrong.
Result<ClipboardImageSize> clipboard_image_size(std::string_view query);

// Success when `length` bytes are exactly the RGBA pixels of `size`.
Status check_clipboard_image_length(const ClipboardImageSize& size, std::uint64_t length);

}  // namespace vorlane::shell
