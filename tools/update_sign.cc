// The release tool for signed updates.
//
//   update_sign keygen SECRET_KEY_FILE      writes a new signing key (0600,
//                                            never over an existing file) and
//                                            prints the public key text for
//                                            config/app_config.h
//   update_sign public SECRET_KEY_FILE      prints that public key text again
//   update_sign sign SECRET_KEY_FILE PACKAGE VERSION [PLATFORM]
//                                            prints the manifest "signature"
//                                            of PACKAGE for VERSION on
//                                            PLATFORM (default: this build's)
//
// Signatures are minisign's prehashed form with a trusted comment naming
// the version and platform, which is what the program checks.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "base/atomic_write.h"
#include "update/manifest.h"
#include "update/minisign.h"

using namespace vorlane;
using namespace vorlane::update;

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: update_sign keygen SECRET_KEY_FILE\n"
               "       update_sign public SECRET_KEY_FILE\n"
               "       update_sign sign SECRET_KEY_FILE PACKAGE VERSION [PLATFORM]\n");
  return 2;
}

bool read_whole(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

Result<SecretKey> load_secret(const std::string& path) {
  std::string text;
  if (!read_whole(path, text)) return make_error("cannot read " + path);
  return parse_secret_key(text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string command = argv[1];
  const std::string key_path = argv[2];
  if (command == "keygen" && argc == 3) {
    const KeyPair pair = generate_key_pair();
    const int fd =
        ::open(key_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      std::perror(key_path.c_str());
      return 1;
    }
    const std::string text = encode_secret_key(pair.secret_key) + "\n";
    const Status written = write_all(fd, text);
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!written || !synced) {
      std::fprintf(stderr, "cannot write %s\n", key_path.c_str());
      return 1;
    }
    std::cout << encode_public_key(pair.public_key) << "\n";
    return 0;
  }
  auto secret = load_secret(key_path);
  if (!secret) {
    std::fprintf(stderr, "%s\n", secret.error().c_str());
    return 1;
  }
  if (command == "public" && argc == 3) {
    PublicKey key;
    key.key_id = secret->key_id;
    // An Ed25519 secret key carries its public key in its second half.
    std::copy(secret->key.begin() + 32, secret->key.end(), key.key.begin());
    std::cout << encode_public_key(key) << "\n";
    return 0;
  }
  if (command == "sign" && (argc == 5 || argc == 6)) {
    std::string package;
    if (!read_whole(argv[3], package)) {
      std::fprintf(stderr, "cannot read %s\n", argv[3]);
      return 1;
    }
    const std::string platform = argc == 6 ? argv[5] : std::string(current_platform());
    std::cout << sign_package(*secret, package, trusted_comment_for(argv[4], platform)) << "\n";
    return 0;
  }
  return usage();
}
