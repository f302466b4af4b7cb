#include "shell/logic/page_token.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace vorlane::shell {
namespace {

// True when `message` starts with `token`, looking at every byte of the
// token whatever the first difference.
bool starts_with_token(std::string_view message, const std::optional<std::string>& token) {
  if (!token || message.size() < token->size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < token->size(); ++i)
    difference |= static_cast<unsigned char>(message[i] ^ (*token)[i]);
  return difference == 0;
}

}  // namespace

std::string new_page_token() {
  std::array<unsigned char, kPageTokenLength / 2> bytes{};
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // Without randomness no page could be told from a foreign frame.
      std::perror("vorlane: no random bytes for the page token");
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string token;
  token.reserve(kPageTokenLength);
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 0x0f];
  }
  return token;
}

const std::string& PageTokens::begin_load() {
  loading_ = new_page_token();
  return *loading_;
}

void PageTokens::commit() { committed_ = loading_; }

std::optional<std::string_view> PageTokens::message_body(std::string_view message) const {
  for (const auto* token : {&committed_, &loading_})
    if (starts_with_token(message, *token)) return message.substr((*token)->size());
  return std::nullopt;
}

}  // namespace vorlane::shell
