// Downloading, checking and putting in place an update of the executable.
//
// Nothing replaces the executable before it is verified:
// 1. the package is written to a new file beside the executable, created
//    exclusively and never through a link (O_EXCL|O_NOFOLLOW, mode 0600),
//    and hashed (BLAKE2b-512, on a thread of its own) as it is written;
// 2. its length must equal the announced Content-Length, and the signature
//    must pass every check of verify_package_signature for the offered
//    version and platform;
// 3. only then is the file given the executable's permission bits, flushed,
//    renamed over the executable in one step, and the folder flushed.
// Any failure removes the new file and leaves the executable as it was.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "update/http_fetch.h"
#include "update/manifest.h"
#include "update/minisign.h"

namespace vorlane::update {

// What the installation reports while it runs, on the thread that runs it.
struct InstallEvents {
  // The download began; the announced size, if any.
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  // Bytes received since the last report (see ProgressBatcher).
  std::function<void(std::uint64_t chunk_length)> progress;
  // The download is complete; verification and replacement follow.
  std::function<void()> finished;
};

struct InstallTarget {
  // The executable to replace (the path the program was started from).
  std::string executable;
  PublicKey key;
  // The manifest key of this build, e.g. "linux-x86_64".
  std::string platform;
  HttpOptions http;
};

// The largest package accepted: far above any build of the program, and a
// bound on what a misbehaving server can make the updater write.
inline constexpr std::uint64_t kMaxPackageBytes = std::uint64_t{1} << 30;

// Downloads `offer`'s package and, once verified, replaces the executable.
// Errors: the download's, the file system's text of a failed write, create
// or rename (a full disk, a folder the user may not write), a cut-off
// download ("the update download was cut off: N of M bytes arrived"), an
// empty package, one above kMaxPackageBytes, and the signature checks'.
Status download_and_install(const UpdateOffer& offer, const InstallTarget& target,
                            const InstallEvents& events);

// Sums the lengths of received pieces and hands them on at most once per
// `interval`; flush() hands on what is left.
class ProgressBatcher {
 public:
  ProgressBatcher(std::function<void(std::uint64_t)> report, std::chrono::milliseconds interval);
  void add(std::uint64_t length);
  void flush();

 private:
  std::function<void(std::uint64_t)> report_;
  std::chrono::milliseconds interval_;
  std::chrono::steady_clock::time_point last_report_{};
  bool reported_ = false;
  std::uint64_t pending_ = 0;
};

}  // namespace vorlane::update
