// An owned file descriptor: closed when the owner goes away, so every early
// return of the file code releases what it opened.
#pragma once

#include <unistd.h>

#include <utility>

namespace vorlane {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(std::exchange(other.fd_, -1));
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  // Gives up ownership without closing.
  int release() { return std::exchange(fd_, -1); }
  bool valid() const { return fd_ >= 0; }

  // Closes the held descriptor (if any) and takes `fd`. A failing close is
  // not reported: the callers that need the outcome of a close flush with
  // fsync first, which is where write errors surface on Linux.
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

}  // namespace vorlane
