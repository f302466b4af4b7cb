#include "update/minisign.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace vorlane::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";

void ensure_sodium() {
  static std::once_flag once;
  // sodium_init only fails when the system offers no randomness; keys and
  // signatures cannot be made safely then, so the process stops.
  std::call_once(once, [] {
    if (sodium_init() < 0) std::abort();
  });
}

// The lines of a text, with a "\r" before each line feed dropped.
std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string key_id_text(const KeyId& id) {
  // minisign shows key ids as the little-endian 64-bit number in hex.
  static const char* digits = "0123456789ABCDEF";
  std::string text;
  for (int i = 7; i >= 0; --i) {
    text += digits[id[static_cast<std::size_t>(i)] >> 4];
    text += digits[id[static_cast<std::size_t>(i)] & 15];
  }
  return text;
}

bool has_word(std::string_view text, std::string_view word) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = text.size();
    if (text.substr(start, end - start) == word) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::string to_base64(std::string_view bytes) {
  const std::size_t size = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  std::string text(size, '\0');
  sodium_bin2base64(text.data(), size, reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(size - 1);  // the terminating NUL
  return text;
}

Result<std::string> from_base64(std::string_view text) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                        text.size(), nullptr, &length, &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return make_error("not Base64 text");
  bytes.resize(length);
  return bytes;
}

PackageHasher::PackageHasher() {
  ensure_sodium();
  crypto_generichash_init(&state_, nullptr, 0, crypto_generichash_BYTES_MAX);
}

void PackageHasher::update(std::string_view bytes) {
  crypto_generichash_update(&state_, reinterpret_cast<const unsigned char*>(bytes.data()),
                            bytes.size());
}

PackageHash PackageHasher::finish() {
  PackageHash hash{};
  crypto_generichash_final(&state_, hash.data(), hash.size());
  return hash;
}

Result<PublicKey> parse_public_key(std::string_view config_text) {
  auto file = from_base64(config_text);
  if (!file) return make_error("the update public key is not Base64 text");
  const auto lines = split_lines(*file);
  if (lines.size() < 2 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix)
    return make_error("the update public key is not a minisign public key");
  auto line = from_base64(lines[1]);
  if (!line || line->size() != 2 + 8 + 32 || line->substr(0, 2) != "Ed")
    return make_error("the update public key is not a minisign Ed25519 public key");
  PublicKey key;
  std::memcpy(key.key_id.data(), line->data() + 2, 8);
  std::memcpy(key.key.data(), line->data() + 10, 32);
  return key;
}

std::string trusted_comment_for(std::string_view version, std::string_view platform) {
  return "vorlane version:" + std::string(version) + " platform:" + std::string(platform);
}

Status verify_package_signature(const PublicKey& key, std::string_view signature_text,
                                const PackageHash& hash, std::string_view version,
                                std::string_view platform) {
  ensure_sodium();
  auto file = from_base64(signature_text);
  if (!file) return make_error("the update signature is not Base64 text");
  const auto lines = split_lines(*file);
  if (lines.size() < 4 || lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix ||
      lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
    return make_error("the update signature is not a minisign signature");
  auto signature = from_base64(lines[1]);
  if (!signature || signature->size() != 2 + 8 + 64)
    return make_error("the update signature is not a minisign signature");
  const std::string_view algorithm = std::string_view(*signature).substr(0, 2);
  if (algorithm == "Ed")
    return make_error(
        "the update signature uses minisign's legacy algorithm \"Ed\"; only prehashed "
        "signatures (\"ED\") are accepted");
  if (algorithm != "ED") return make_error("the update signature uses an unknown algorithm");
  KeyId key_id{};
  std::memcpy(key_id.data(), signature->data() + 2, 8);
  if (key_id != key.key_id)
    return make_error("the update is signed with key " + key_id_text(key_id) +
                      ", not with the program's key " + key_id_text(key.key_id));
  const auto* signature_bytes = reinterpret_cast<const unsigned char*>(signature->data() + 10);
  if (crypto_sign_verify_detached(signature_bytes, hash.data(), hash.size(), key.key.data()) != 0)
    return make_error("the update package does not match its signature");

  const std::string_view trusted_comment = lines[2].substr(kTrustedPrefix.size());
  auto global = from_base64(lines[3]);
  if (!global || global->size() != 64)
    return make_error("the update signature's global signature is missing or damaged");
  std::string signed_comment(reinterpret_cast<const char*>(signature_bytes), 64);
  signed_comment += trusted_comment;
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(global->data()),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0)
    return make_error(
        "the update signature's trusted comment has been altered (its global signature does "
        "not match)");
  if (!has_word(trusted_comment, "version:" + std::string(version)) ||
      !has_word(trusted_comment, "platform:" + std::string(platform)))
    return make_error("the update signature is for another release (trusted comment \"" +
                      std::string(trusted_comment) + "\", expected version " +
                      std::string(version) + " for " + std::string(platform) + ")");
  return ok_status();
}

KeyPair generate_key_pair() {
  ensure_sodium();
  KeyPair pair;
  randombytes_buf(pair.public_key.key_id.data(), pair.public_key.key_id.size());
  crypto_sign_keypair(pair.public_key.key.data(), pair.secret_key.key.data());
  pair.secret_key.key_id = pair.public_key.key_id;
  return pair;
}

std::string encode_public_key(const PublicKey& key) {
  std::string line = "Ed";
  line.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
  line.append(reinterpret_cast<const char*>(key.key.data()), key.key.size());
  const std::string file = std::string(kUntrustedPrefix) + "minisign public key " +
                           key_id_text(key.key_id) + "\n" + to_base64(line) + "\n";
  return to_base64(file);
}

std::string encode_secret_key(const SecretKey& key) {
  std::string bytes = "Ed";
  bytes.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
  bytes.append(reinterpret_cast<const char*>(key.key.data()), key.key.size());
  return to_base64(bytes);
}

Result<SecretKey> parse_secret_key(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.remove_suffix(1);
  auto bytes = from_base64(text);
  if (!bytes || bytes->size() != 2 + 8 + 64 || bytes->substr(0, 2) != "Ed")
    return make_error("not a Vorlane update signing key");
  SecretKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 64);
  return key;
}

std::string sign_package(const SecretKey& key, std::string_view package,
                         std::string_view trusted_comment, SignatureAlgorithm algorithm) {
  ensure_sodium();
  std::array<unsigned char, 64> signature{};
  if (algorithm == SignatureAlgorithm::kPrehashed) {
    PackageHasher hasher;
    hasher.update(package);
    const PackageHash hash = hasher.finish();
    crypto_sign_detached(signature.data(), nullptr, hash.data(), hash.size(), key.key.data());
  } else {
    crypto_sign_detached(signature.data(), nullptr,
                         reinterpret_cast<const unsigned char*>(package.data()), package.size(),
                         key.key.data());
  }
  std::string line = algorithm == SignatureAlgorithm::kPrehashed ? "ED" : "Ed";
  line.append(reinterpret_cast<const char*>(key.key_id.data()), key.key_id.size());
  line.append(reinterpret_cast<const char*>(signature.data()), signature.size());

  std::string signed_comment(reinterpret_cast<const char*>(signature.data()), signature.size());
  signed_comment += trusted_comment;
  std::array<unsigned char, 64> global{};
  crypto_sign_detached(global.data(), nullptr,
                       reinterpret_cast<const unsigned char*>(signed_comment.data()),
                       signed_comment.size(), key.key.data());

  const std::string file =
      std::string(kUntrustedPrefix) + "signature from Vorlane release key\n" + to_base64(line) +
      "\n" + std::string(kTrustedPrefix) + std::string(trusted_comment) + "\n" +
      to_base64(std::string_view(reinterpret_cast<const char*>(global.data()), global.size())) +
      "\n";
  return to_base64(file);
}

}  // namespace vorlane::update
