#include "watch/lossy_utf8.h"

#include <cstdint>

#include "documents/utf8.h"

namespace vorlane::watch {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the ill-formed sequence at the start of `bytes` (which does
// not begin with a valid character): the lead byte plus the continuation
// bytes that could still have completed it.
std::size_t ill_formed_length(std::string_view bytes) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  std::size_t length = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t taken = 1;
  while (taken < length && taken < bytes.size()) {
    const auto next = static_cast<std::uint8_t>(bytes[taken]);
    const bool fits = taken == 1 ? (next >= low && next <= high) : (next & 0xC0) == 0x80;
    if (!fits) break;
    ++taken;
  }
  return taken;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  while (!bytes.empty()) {
    const std::size_t valid = valid_utf8_prefix(bytes);
    text.append(bytes.substr(0, valid));
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    text.append(kReplacement);
    bytes.remove_prefix(ill_formed_length(bytes));
  }
  return text;
}

}  // namespace vorlane::watch
