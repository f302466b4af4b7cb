#include "shell/logic/clipboard_image.h"

#include <optional>

namespace vorlane::shell {
namespace {

// The value of `name` in `query`, or nothing when it is absent.
std::optional<std::string_view> query_value(std::string_view query, std::string_view name) {
  std::size_t pos = 0;
  while (pos <= query.size()) {
    std::size_t end = query.find('&', pos);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(pos, end - pos);
    const std::size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name)
      return pair.substr(equals + 1);
    pos = end + 1;
  }
  return std::nullopt;
}

// A side of 1 to kMaxImageSide written as plain digits.
std::optional<std::uint32_t> image_side(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  if (value < 1 || value > kMaxImageSide) return std::nullopt;
  return value;
}

}  // namespace

Result<ClipboardImageSize> clipboard_image_size(std::string_view query) {
  const auto width_text = query_value(query, "width");
  const auto height_text = query_value(query, "height");
  const auto width = width_text ? image_side(*width_text) : std::nullopt;
  const auto height = height_text ? image_side(*height_text) : std::nullopt;
  if (!width || !height)
    return make_error("invalid image size: width and height must be whole numbers from 1 to " +
                      std::to_string(kMaxImageSide));
  ClipboardImageSize size{*width, *height};
  const std::uint64_t pixels = static_cast<std::uint64_t>(size.width) * size.height;
  if (pixels > kMaxImagePixels)
    return make_error("invalid image size: " + std::to_string(size.width) + " x " +
                      std::to_string(size.height) + " is more than " +
                      std::to_string(kMaxImagePixels) + " pixels");
  return size;
}

Status check_clipboard_image_length(const ClipboardImageSize& size, std::uint64_t length) {
  if (length != size.byte_length())
    return make_error("invalid image data: " + std::to_string(length) + " bytes, expected " +
                      std::to_string(size.byte_length()) + " (4 x width x height)");
  return ok_status();
}

}  // namespace vorlane::shell
