// Minisign signatures of update packages: reading the configured public key,
// checking a package's signature, and (for the release tool and the tests)
// making keys and signatures.
//
// Formats, as the minisign tool writes them:
// - the configured public key is the Base64 text of a two-line key file: an
//   "untrusted comment: ..." line and the Base64 of "Ed" + key id (8 bytes)
//   + Ed25519 public key (32 bytes);
// - a package's signature (the manifest's "signature") is the Base64 text
//   of a four-line signature file: an untrusted comment, the Base64 of
//   algorithm (2 bytes) + key id + Ed25519 signature (64 bytes), a
//   "trusted comment: ..." line, and the Base64 of the global signature
//   (64 bytes) over the signature bytes followed by the trusted comment.
//
// Only the prehashed algorithm "ED" is accepted: its signature covers the
// BLAKE2b-512 hash of the package, so the package is hashed as it arrives
// instead of being held in memory. The trusted comment, which the global
// signature protects, must name the version and the platform the manifest
// offers ("version:V" and "platform:P" among its blank-separated words), so
// an older signed build cannot be passed off as a newer one.
#pragma once

#include <sodium.h>

#include <array>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::update {

using KeyId = std::array<unsigned char, 8>;
using PackageHash = std::array<unsigned char, 64>;

struct PublicKey {
  KeyId key_id{};
  std::array<unsigned char, 32> key{};
};

// A signing key in the release tool's own file form (see encode_secret_key).
struct SecretKey {
  KeyId key_id{};
  std::array<unsigned char, 64> key{};
};

struct KeyPair {
  PublicKey public_key;
  SecretKey secret_key;
};

// BLAKE2b-512 of a byte stream fed in pieces.
class PackageHasher {
 public:
  PackageHasher();
  void update(std::string_view bytes);
  // The hash of everything fed so far; the hasher is spent afterwards.
  PackageHash finish();

 private:
  crypto_generichash_state state_{};
};

// Reads the configured key text. Errors name what is wrong with it.
Result<PublicKey> parse_public_key(std::string_view config_text);

// The trusted comment a release carries for `version` on `platform`.
std::string trusted_comment_for(std::string_view version, std::string_view platform);

// Checks `signature_text` (the manifest's signature) against the package's
// `hash`: algorithm "ED", the key id of `key`, the signature over the hash,
// the global signature over signature and trusted comment, and a trusted
// comment naming `version` and `platform`. Errors say which check failed.
Status verify_package_signature(const PublicKey& key, std::string_view signature_text,
                                const PackageHash& hash, std::string_view version,
                                std::string_view platform);

// ---- making keys and signatures (release tool, tests) ----

KeyPair generate_key_pair();
// The configured key text for `key` (Base64 of the two-line key file).
std::string encode_public_key(const PublicKey& key);
// One line: Base64 of "Ed" + key id + the 64-byte Ed25519 secret key.
std::string encode_secret_key(const SecretKey& key);
Result<SecretKey> parse_secret_key(std::string_view text);

enum class SignatureAlgorithm {
  // "ED": the signature covers the BLAKE2b-512 hash of the package.
  kPrehashed,
  // "Ed": minisign's legacy form, the signature covers the bytes themselves.
  kLegacy,
};

// The signature text (as the manifest carries it) of `package` with
// `trusted_comment`.
std::string sign_package(const SecretKey& key, std::string_view package,
                         std::string_view trusted_comment,
                         SignatureAlgorithm algorithm = SignatureAlgorithm::kPrehashed);

// Base64 (standard alphabet, padded) and back; nullopt-like errors for text
// that is not Base64.
std::string to_base64(std::string_view bytes);
Result<std::string> from_base64(std::string_view text);

}  // namespace vorlane::update
