#include "documents/utf8.h"

#include <cstdint>
#include <cstring>

namespace vorlane {

std::size_t valid_utf8_prefix(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::size_t i = 0;
  while (i < size) {
    // Documents are mostly ASCII: skip eight plain bytes at a time.
    while (i + 8 <= size) {
      std::uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= size) break;
    const std::uint8_t lead = data[i];
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    std::uint8_t low = 0x80, high = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
      return i;
    }
    if (i + length > size) return i;
    if (data[i + 1] < low || data[i + 1] > high) return i;
    for (std::size_t k = 2; k < length; ++k) {
      if ((data[i + k] & 0xC0) != 0x80) return i;
    }
    i += length;
  }
  return size;
}

}  // namespace vorlane

namespace vorlane {

std::optional<std::string> utf16_to_utf8(std::u16string_view units) {
  // First the exact length (and the check for unpaired surrogates), then
  // one allocation written through a pointer.
  const std::size_t size = units.size();
  std::size_t length = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const char16_t unit = units[i];
    if (unit < 0x80) {
      length += 1;
    } else if (unit < 0x800) {
      length += 2;
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      length += 3;
    } else if (unit <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
      length += 4;
      ++i;
    } else {
      return std::nullopt;
    }
  }
  std::string out(length, '\0');
  auto* write = reinterpret_cast<unsigned char*>(out.data());
  for (std::size_t i = 0; i < size; ++i) {
    const char32_t unit = units[i];
    if (unit < 0x80) {
      *write++ = static_cast<unsigned char>(unit);
    } else if (unit < 0x800) {
      *write++ = static_cast<unsigned char>(0xC0 | (unit >> 6));
      *write++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    } else if (unit < 0xD800 || unit > 0xDFFF) {
      *write++ = static_cast<unsigned char>(0xE0 | (unit >> 12));
      *write++ = static_cast<unsigned char>(0x80 | ((unit >> 6) & 0x3F));
      *write++ = static_cast<unsigned char>(0x80 | (unit & 0x3F));
    } else {
      const char32_t code_point = 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      *write++ = static_cast<unsigned char>(0xF0 | (code_point >> 18));
      *write++ = static_cast<unsigned char>(0x80 | ((code_point >> 12) & 0x3F));
      *write++ = static_cast<unsigned char>(0x80 | ((code_point >> 6) & 0x3F));
      *write++ = static_cast<unsigned char>(0x80 | (code_point & 0x3F));
      ++i;
    }
  }
  return out;
}

std::u16string utf8_to_utf16(std::string_view text) {
  // Never more code units than bytes; written through a pointer.
  std::u16string units(text.size(), u'\0');
  char16_t* write = units.data();
  std::size_t position = 0;
  while (position < text.size()) {
    const char32_t code_point = next_code_point(text, position);
    if (code_point < 0x10000) {
      *write++ = static_cast<char16_t>(code_point);
    } else {
      *write++ = static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
      *write++ = static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
    }
  }
  units.resize(static_cast<std::size_t>(write - units.data()));
  return units;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    const std::size_t valid = valid_utf8_prefix(bytes);
    out.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    // Skip one maximal invalid sequence: the lead byte and the trail bytes
    // that could still have continued it.
    std::size_t skip = 1;
    const auto lead = static_cast<unsigned char>(bytes[0]);
    const std::size_t expected = lead >= 0xF5   ? 1
                                 : lead >= 0xF0 ? 4
                                 : lead >= 0xE0 ? 3
                                 : lead >= 0xC2 ? 2
                                                : 1;
    while (skip < expected && skip < bytes.size() &&
           (static_cast<unsigned char>(bytes[skip]) & 0xC0) == 0x80 &&
           !(expected == 3 && skip == 1 &&
             ((lead == 0xE0 && static_cast<unsigned char>(bytes[1]) < 0xA0) ||
              (lead == 0xED && static_cast<unsigned char>(bytes[1]) > 0x9F))) &&
           !(expected == 4 && skip == 1 &&
             ((lead == 0xF0 && static_cast<unsigned char>(bytes[1]) < 0x90) ||
              (lead == 0xF4 && static_cast<unsigned char>(bytes[1]) > 0x8F)))) {
      ++skip;
    }
    out += "\xEF\xBF\xBD";
    bytes.remove_prefix(skip);
  }
  return out;
}

}  // namespace vorlane
