#include "update/update_test_support.h"

namespace vorlane::testing {

std::string test_package(std::size_t size) {
  std::string package = "#!/bin/sh\n# test package\n";
  while (package.size() < size) package += static_cast<char>('a' + package.size() % 26);
  package.resize(size);
  return package;
}

std::string sign_for(const update::SecretKey& key, const std::string& package,
                     const std::string& version, update::SignatureAlgorithm algorithm) {
  return update::sign_package(key, package, update::trusted_comment_for(version, kTestPlatform),
                              algorithm);
}

std::string with_trusted_comment(const std::string& signature, const std::string& comment) {
  std::string file = *update::from_base64(signature);
  const std::string prefix = "\ntrusted comment: ";
  const std::size_t start = file.find(prefix) + prefix.size();
  const std::size_t end = file.find('\n', start);
  file.replace(start, end - start, comment);
  return update::to_base64(file);
}

std::string flip_byte(std::string text, std::size_t index) {
  text[index] = static_cast<char>(text[index] ^ 0x01);
  return text;
}

}  // namespace vorlane::testing
