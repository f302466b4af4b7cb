#include "documents/content_hash.h"

#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "base/os_error.h"

namespace vorlane {
namespace {

constexpr std::size_t kDigestBytes = 32;
// How much a stoppable hash takes in between two looks at its stop flag.
constexpr std::size_t kStopCheckBytes = std::size_t{1} << 20;

// libsodium picks its fastest implementations in sodium_init; it is safe to
// call from several threads and more than once.
void ensure_sodium() {
  static const int initialised = sodium_init();
  (void)initialised;
}

std::string hex_of(const unsigned char* digest) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  text.reserve(kDigestBytes * 2);
  for (std::size_t i = 0; i < kDigestBytes; ++i) {
    text += digits[digest[i] >> 4];
    text += digits[digest[i] & 15];
  }
  return text;
}

}  // namespace

std::string content_hash(std::string_view bytes) {
  ensure_sodium();
  unsigned char digest[kDigestBytes];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(bytes.data()),
                     bytes.size(), nullptr, 0);
  return hex_of(digest);
}

std::optional<std::string> content_hash_unless_stopped(std::string_view bytes,
                                                       const std::atomic<bool>& stop) {
  ensure_sodium();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kDigestBytes);
  for (std::size_t offset = 0; offset < bytes.size(); offset += kStopCheckBytes) {
    if (stop.load(std::memory_order_relaxed)) return std::nullopt;
    const std::string_view part = bytes.substr(offset, kStopCheckBytes);
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part.data()),
                              part.size());
  }
  unsigned char digest[kDigestBytes];
  crypto_generichash_final(&state, digest, sizeof digest);
  return hex_of(digest);
}

Result<std::string> content_hash_of_file(int fd, std::uint64_t length) {
  ensure_sodium();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kDigestBytes);
  std::vector<unsigned char> buffer(1 << 20);
  std::uint64_t offset = 0;
  while (offset < length) {
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), length - offset));
    const ssize_t got = ::pread(fd, buffer.data(), want, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) return make_error("file shorter than expected");
    crypto_generichash_update(&state, buffer.data(), static_cast<std::size_t>(got));
    offset += static_cast<std::uint64_t>(got);
  }
  unsigned char digest[kDigestBytes];
  crypto_generichash_final(&state, digest, sizeof digest);
  return hex_of(digest);
}

std::string piece_hash(std::string_view piece) {
  ensure_sodium();
  static const unsigned char key[crypto_shorthash_KEYBYTES] = {};
  static_assert(crypto_shorthash_BYTES == kPieceHashBytes);
  unsigned char digest[crypto_shorthash_BYTES];
  crypto_shorthash(digest, reinterpret_cast<const unsigned char*>(piece.data()), piece.size(), key);
  return std::string(reinterpret_cast<const char*>(digest), sizeof digest);
}

std::string piece_hashes(std::string_view bytes) {
  static const std::atomic<bool> never{false};
  return *piece_hashes_unless_stopped(bytes, never);
}

std::optional<std::string> piece_hashes_unless_stopped(std::string_view bytes,
                                                       const std::atomic<bool>& stop) {
  static_assert(kStopCheckBytes % kHashedPieceBytes == 0);
  std::string hashes;
  hashes.reserve((bytes.size() / kHashedPieceBytes + 1) * kPieceHashBytes);
  for (std::size_t offset = 0; offset < bytes.size(); offset += kHashedPieceBytes) {
    if (offset % kStopCheckBytes == 0 && stop.load(std::memory_order_relaxed)) {
      return std::nullopt;
    }
    hashes += piece_hash(bytes.substr(offset, kHashedPieceBytes));
  }
  return hashes;
}

}  // namespace vorlane
