#include "base/error_text.h"

namespace vorlane {
namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The length of the UTF-8 sequence starting at `text[at]`, or 1 for a byte
// that does not start a complete, valid one.
std::size_t sequence_length(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  std::size_t length = 1;
  if (lead >= 0xC2 && lead <= 0xDF)
    length = 2;
  else if (lead >= 0xE0 && lead <= 0xEF)
    length = 3;
  else if (lead >= 0xF0 && lead <= 0xF4)
    length = 4;
  if (at + length > text.size()) return 1;
  for (std::size_t i = 1; i < length; ++i)
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 1;
  return length;
}

}  // namespace

std::string clip_characters(std::string_view text, std::size_t limit) {
  std::size_t at = 0;
  for (std::size_t count = 0; at < text.size(); ++count) {
    if (count == limit) return std::string(text.substr(0, at)) + std::string(kEllipsis);
    at += sequence_length(text, at);
  }
  return std::string(text);
}

std::string json_reader_error_text(const std::exception& error) {
  std::string_view text = error.what();
  constexpr std::string_view kTagStart = "[json.exception.";
  if (text.substr(0, kTagStart.size()) == kTagStart) {
    if (auto end = text.find("] "); end != std::string_view::npos) text.remove_prefix(end + 2);
  }
  // The reader quotes the token it stopped in, which may be a whole string
  // argument: "...; last read: '<token>'", sometimes followed by
  // "; expected <what>".
  constexpr std::string_view kLastRead = "; last read: '";
  auto quoted = text.find(kLastRead);
  if (quoted == std::string_view::npos) return clip_for_error(text, 4 * kQuotedValueLimit);
  const std::size_t start = quoted + kLastRead.size();
  std::string_view token = text.substr(start);
  std::string_view after;
  if (auto expected = token.rfind("'; expected "); expected != std::string_view::npos) {
    after = token.substr(expected);
    token = token.substr(0, expected);
  } else if (!token.empty() && token.back() == '\'') {
    after = "'";
    token.remove_suffix(1);
  }
  return clip_for_error(text.substr(0, start), 4 * kQuotedValueLimit) + clip_for_error(token) +
         clip_for_error(after, 2 * kQuotedValueLimit);
}

}  // namespace vorlane
