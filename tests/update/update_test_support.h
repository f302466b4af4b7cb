// Keys, packages and signatures for the updater's tests.
#pragma once

#include <string>

#include "update/minisign.h"

namespace vorlane::testing {

inline constexpr const char* kTestPlatform = "linux-x86_64";

// A package of `size` bytes that differs from run to run in no way that
// matters: a script header followed by a repeating pattern.
std::string test_package(std::size_t size);

// The signature text of `package` for `version` on kTestPlatform.
std::string sign_for(const update::SecretKey& key, const std::string& package,
                     const std::string& version,
                     update::SignatureAlgorithm algorithm = update::SignatureAlgorithm::kPrehashed);

// `signature` with the trusted comment's text replaced by `comment` and the
// global signature left as it was.
std::string with_trusted_comment(const std::string& signature, const std::string& comment);

// `text` with its byte at `index` changed.
std::string flip_byte(std::string text, std::size_t index);

}  // namespace vorlane::testing
