#include "shell/logic/image_sniff.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace vorlane::shell {
namespace {

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::uint32_t little_endian_32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return value;
}

std::uint32_t big_endian_32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// "BM", then after the file header the size of a known info header: two
// letters alone start too many texts.
bool is_bmp(std::string_view head) {
  if (!starts_with(head, "BM") || head.size() < 18) return false;
  constexpr std::array<std::uint32_t, 8> kInfoHeaderSizes = {12, 16, 40, 52, 56, 64, 108, 124};
  const std::uint32_t info_size = little_endian_32(head, 14);
  for (std::uint32_t size : kInfoHeaderSizes)
    if (info_size == size) return true;
  return false;
}

// Reserved 0, type 1 (icon), a count of at least one image.
bool is_ico(std::string_view head) {
  if (head.size() < 6 || !starts_with(head, std::string_view("\0\0\1\0", 4))) return false;
  return head[4] != '\0' || head[5] != '\0';
}

// An ISO base media file whose "ftyp" box names an AVIF or HEIF brand as
// its major brand or among its compatible brands.
bool is_avif_or_heif(std::string_view head) {
  if (head.size() < 16 || head.substr(4, 4) != "ftyp") return false;
  constexpr std::array<std::string_view, 10> kBrands = {"avif", "avis", "heic", "heix", "heim",
                                                        "heis", "hevc", "hevx", "mif1", "msf1"};
  auto is_image_brand = [&](std::string_view brand) {
    for (std::string_view known : kBrands)
      if (brand == known) return true;
    return false;
  };
  if (is_image_brand(head.substr(8, 4))) return true;
  // Compatible brands follow the minor version, up to the end of the box.
  const std::size_t box_end = std::min<std::size_t>(big_endian_32(head, 0), head.size());
  for (std::size_t at = 16; at + 4 <= box_end; at += 4)
    if (is_image_brand(head.substr(at, 4))) return true;
  return false;
}

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// SVG by its XML start; see sniff_image(). `cut` tells that the file goes
// on after `head`.
bool is_svg(std::string_view head, bool cut) {
  if (starts_with(head, "\xEF\xBB\xBF")) head.remove_prefix(3);
  bool in_prolog = false;  // something XML-like came before the root element
  for (;;) {
    std::size_t i = 0;
    while (i < head.size() && is_xml_space(head[i])) ++i;
    head.remove_prefix(i);
    if (head.empty()) return in_prolog && cut;

    if (starts_with(head, "<svg")) {
      if (head.size() == 4) return cut;
      const char next = head[4];
      return is_xml_space(next) || next == '>' || next == '/';
    }
    std::string_view end_mark;
    if (starts_with(head, "<?"))
      end_mark = "?>";
    else if (starts_with(head, "<!--"))
      end_mark = "-->";
    if (!end_mark.empty()) {
      in_prolog = true;
      const std::size_t end = head.find(end_mark, 2);
      if (end == std::string_view::npos) return cut;  // the head ends inside it
      head.remove_prefix(end + end_mark.size());
      continue;
    }
    if (starts_with(head, "<!DOCTYPE")) {
      in_prolog = true;
      // The doctype ends at the first ">" outside its internal subset
      // ("[...]") and outside quoted literals.
      std::size_t at = 9;
      int subset_depth = 0;
      char quote = '\0';
      for (; at < head.size(); ++at) {
        const char c = head[at];
        if (quote != '\0') {
          if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '[') {
          ++subset_depth;
        } else if (c == ']') {
          --subset_depth;
        } else if (c == '>' && subset_depth <= 0) {
          break;
        }
      }
      if (at >= head.size()) return cut;  // the head ends inside it
      head.remove_prefix(at + 1);
      continue;
    }
    // Any other root element, or text that is no XML at all.
    return false;
  }
}

}  // namespace

ImageKind sniff_image(std::string_view head) {
  if (head.size() > kImageSniffLength) head = head.substr(0, kImageSniffLength);
  if (starts_with(head, "\x89PNG\r\n\x1A\n")) return ImageKind::kPng;
  if (starts_with(head, "\xFF\xD8\xFF")) return ImageKind::kJpeg;
  if (starts_with(head, "GIF87a") || starts_with(head, "GIF89a")) return ImageKind::kGif;
  if (head.size() >= 12 && starts_with(head, "RIFF") && head.substr(8, 4) == "WEBP")
    return ImageKind::kWebp;
  if (is_bmp(head)) return ImageKind::kBmp;
  if (is_ico(head)) return ImageKind::kIco;
  if (is_avif_or_heif(head)) return ImageKind::kAvifHeif;
  if (is_svg(head, head.size() == kImageSniffLength)) return ImageKind::kSvg;
  return ImageKind::kNone;
}

}  // namespace vorlane::shell
