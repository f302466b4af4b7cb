#include "shell/logic/bridge_limits.h"

#include <charconv>
#include <exception>

#include "shell/logic/bridge_message.h"

namespace vorlane::shell {

std::size_t bridge_message_limit(const char* override_text) {
  if (override_text == nullptr) return kMaxBridgeMessageLength;
  const std::string_view text(override_text);
  std::size_t limit = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
  if (error != std::errc() || end != text.data() + text.size() || limit == 0 ||
      limit > kMaxBridgeMessageLength)
    return kMaxBridgeMessageLength;
  return limit;
}

std::string message_too_large(std::size_t length, std::size_t limit) {
  return "invalid message: " + std::to_string(length) + " characters, more than the limit of " +
         std::to_string(limit);
}

std::string encode_reply_within(const Result<Json>& outcome, std::size_t limit) {
  std::string refusal;
  try {
    std::string text = encode_reply(outcome);
    if (text.size() <= limit) return text;
    refusal = "the reply is too large for the page (" + std::to_string(text.size()) +
              " bytes; the limit is " + std::to_string(limit) + ")";
  } catch (const std::exception& e) {
    // Only memory runs out here: the reply's value is already built.
    refusal = std::string("the reply could not be written: ") + e.what();
  }
  return encode_reply(make_error(std::move(refusal)));
}

}  // namespace vorlane::shell
