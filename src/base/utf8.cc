#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace vorlane {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

}  // namespace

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
    // U8_NEXT works on any integer offsets, so texts beyond 2 GiB need no
    // windowing; it leaves `c` negative for an ill-formed sequence.
    const std::size_t start = i;
    UChar32 c;
    U8_NEXT(data, i, size, c);
    if (c < 0) return start;
  }
  return size;
}

std::string lossy_utf8(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t size = bytes.size();
  std::string text;
  text.reserve(size);
  std::size_t i = 0;
  while (i < size) {
    const std::size_t valid = valid_utf8_prefix(bytes.substr(i));
    text.append(bytes.substr(i, valid));
    i += valid;
    if (i == size) break;
    // An ill-formed sequence: U8_NEXT steps over exactly its maximal
    // subpart (at least one byte).
    UChar32 c;
    U8_NEXT(data, i, size, c);
    text.append(kReplacement);
  }
  return text;
}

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

}  // namespace vorlane
