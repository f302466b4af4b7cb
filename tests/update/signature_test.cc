// Checking update signatures: every way a package or its signature can be
// wrong is refused, and only the right package for the offered release
// passes.
#include <gtest/gtest.h>

#include "config/app_config.h"
#include "update/minisign.h"
#include "update/update_test_support.h"

namespace vorlane::update {
namespace {

using testing::flip_byte;
using testing::kTestPlatform;
using testing::sign_for;
using testing::test_package;
using testing::with_trusted_comment;

PackageHash hash_of(const std::string& bytes) {
  PackageHasher hasher;
  // In pieces, as a download arrives.
  for (std::size_t at = 0; at < bytes.size(); at += 1000)
    hasher.update(std::string_view(bytes).substr(at, 1000));
  return hasher.finish();
}

TEST(UpdateSignatureTest, PublicKeyTextRoundTripsAndBadTextIsRefused) {
  const KeyPair pair = generate_key_pair();
  const std::string text = encode_public_key(pair.public_key);
  EXPECT_EQ(text.size(), 152u);
  auto parsed = parse_public_key(text);
  ASSERT_TRUE(parsed.ok()) << parsed.error();
  EXPECT_EQ(parsed->key_id, pair.public_key.key_id);
  EXPECT_EQ(parsed->key, pair.public_key.key);

  for (const std::string& bad : {std::string("not base64!"), to_base64("no comment line\nRWQ=\n"),
                                 to_base64("untrusted comment: x\n" + to_base64("Ed123") + "\n")})
    EXPECT_FALSE(parse_public_key(bad).ok()) << bad;
}

TEST(UpdateSignatureTest, TheProgramsOwnKeyIsReadable) {
  // The key compiled into the program must parse, or no update could ever
  // be installed.
  EXPECT_TRUE(parse_public_key(config::kUpdatePublicKey).ok());
}

struct SignatureCase {
  const char* name;
  std::string package;     // what arrived
  std::string signature;   // the manifest's signature
  std::string version;     // the version the manifest offers
  const char* error_part;  // nullptr: accepted
};

TEST(UpdateSignatureTest, OnlyTheRightPackageForTheOfferedReleasePasses) {
  const KeyPair ours = generate_key_pair();
  const KeyPair other = generate_key_pair();
  const std::string package = test_package(5000);
  const std::string good = sign_for(ours.secret_key, package, "0.2.23");
  const SignatureCase cases[] = {
      {"good", package, good, "0.2.23", nullptr},
      {"tampered byte", flip_byte(package, 4000), good, "0.2.23", "does not match its signature"},
      {"truncated package", package.substr(0, 4999), good, "0.2.23",
       "does not match its signature"},
      {"tampered trusted comment", package,
       with_trusted_comment(good, "vorlane version:0.2.24 platform:linux-x86_64"), "0.2.24",
       "trusted comment has been altered"},
      {"other key", package, sign_for(other.secret_key, package, "0.2.23"), "0.2.23",
       "is signed with key"},
      {"legacy Ed", package,
       sign_for(ours.secret_key, package, "0.2.23", SignatureAlgorithm::kLegacy), "0.2.23",
       "legacy algorithm \"Ed\""},
      {"older signed build offered as new", package, sign_for(ours.secret_key, package, "0.2.21"),
       "0.2.23", "is for another release"},
      {"version only as a prefix", package, sign_for(ours.secret_key, package, "0.2.23-rc.1"),
       "0.2.23", "is for another release"},
      {"other platform", package,
       sign_package(ours.secret_key, package, trusted_comment_for("0.2.23", "windows-x86_64")),
       "0.2.23", "is for another release"},
      {"not base64", package, "%%%", "0.2.23", "not Base64"},
      {"not a signature file", package, to_base64("hello\n"), "0.2.23", "not a minisign signature"},
      {"damaged global signature", package,
       to_base64(flip_byte(*from_base64(good), from_base64(good)->size() - 5)), "0.2.23",
       "global signature"},
  };
  for (const auto& row : cases) {
    const Status checked = verify_package_signature(
        ours.public_key, row.signature, hash_of(row.package), row.version, kTestPlatform);
    if (row.error_part == nullptr) {
      EXPECT_TRUE(checked.ok()) << row.name << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked.ok()) << row.name;
      EXPECT_NE(checked.error().find(row.error_part), std::string::npos)
          << row.name << ": " << checked.error();
    }
  }
}

TEST(UpdateSignatureTest, SecretKeyTextRoundTrips) {
  const KeyPair pair = generate_key_pair();
  auto parsed = parse_secret_key(encode_secret_key(pair.secret_key) + "\n");
  ASSERT_TRUE(parsed.ok());
  EXPECT_EQ(parsed->key, pair.secret_key.key);
  EXPECT_FALSE(parse_secret_key("abc").ok());
}

}  // namespace
}  // namespace vorlane::update
