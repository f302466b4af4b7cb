#include "update/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "update/install_support.h"

namespace vorlane::update {
namespace {

// Removes the new file unless it has been renamed into place.
class PendingFile {
 public:
  explicit PendingFile(TemporaryFile file) : file_(std::move(file)) {}
  ~PendingFile() {
    if (!file_.path.empty()) ::unlink(file_.path.c_str());
  }
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  int fd() const { return file_.fd.get(); }
  const std::string& path() const { return file_.path; }
  void close() { file_.fd.reset(); }
  // The file now has another name; nothing is left to remove.
  void committed() { file_.path.clear(); }

 private:
  TemporaryFile file_;
};

// Hashes the package on a thread of its own while the download goes on, so
// hashing does not add to the download's time. Pieces wait in a queue of at
// most kMaxQueuedBytes; feeding more waits for the hasher.
class BackgroundHasher {
 public:
  BackgroundHasher() : thread_([this] { run(); }) {}
  ~BackgroundHasher() {
    if (thread_.joinable()) finish();
  }
  BackgroundHasher(const BackgroundHasher&) = delete;
  BackgroundHasher& operator=(const BackgroundHasher&) = delete;

  void feed(std::string_view piece) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return queued_bytes_ < kMaxQueuedBytes; });
    queue_.emplace_back(piece);
    queued_bytes_ += piece.size();
    work_.notify_one();
  }

  // Waits until every piece fed is hashed; returns the hash.
  PackageHash finish() {
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    work_.notify_one();
    thread_.join();
    return hasher_.finish();
  }

 private:
  static constexpr std::size_t kMaxQueuedBytes = 64u << 20;

  void run() {
    for (;;) {
      std::string piece;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) return;
        piece = std::move(queue_.front());
        queue_.pop_front();
        queued_bytes_ -= piece.size();
      }
      room_.notify_one();
      hasher_.update(piece);
    }
  }

  PackageHasher hasher_;
  std::mutex mutex_;
  std::condition_variable work_;
  std::condition_variable room_;
  std::deque<std::string> queue_;
  std::size_t queued_bytes_ = 0;
  bool closed_ = false;
  std::thread thread_;
};

constexpr std::uint64_t kWritebackStretch = 8u << 20;

}  // namespace

ProgressBatcher::ProgressBatcher(std::function<void(std::uint64_t)> report,
                                 std::chrono::milliseconds interval)
    : report_(std::move(report)), interval_(interval) {}

void ProgressBatcher::add(std::uint64_t length) {
  pending_ += length;
  const auto now = std::chrono::steady_clock::now();
  if (reported_ && now - last_report_ < interval_) return;
  flush();
  last_report_ = now;
  reported_ = true;
}

void ProgressBatcher::flush() {
  if (pending_ == 0) return;
  const std::uint64_t length = pending_;
  pending_ = 0;
  report_(length);
}

Status download_and_install(const UpdateOffer& offer, const InstallTarget& target,
                            const InstallEvents& events) {
  struct stat executable_info {};
  if (::stat(target.executable.c_str(), &executable_info) != 0)
    return make_error("the program file " + target.executable +
                      " cannot be read: " + last_os_error_text());
  if (!S_ISREG(executable_info.st_mode))
    return make_error("the program file " + target.executable + " is not a regular file");

  auto created = temporary_file_path(target.executable, 0600);
  if (!created)
    return make_error("the update cannot be written beside " + target.executable + ": " +
                      created.error());
  PendingFile file(std::move(*created));

  BackgroundHasher hasher;
  std::optional<std::uint64_t> announced;
  std::uint64_t received = 0;
  std::uint64_t flushed_up_to = 0;
  ProgressBatcher batcher(
      [&](std::uint64_t length) {
        if (events.progress) events.progress(length);
      },
      std::chrono::milliseconds(50));
  DownloadReceiver receiver{
      [&](std::optional<std::uint64_t> length) -> Status {
        if (length && *length > kMaxPackageBytes)
          return make_error("the update package is larger than " +
                            std::to_string(kMaxPackageBytes >> 20) + " MiB");
        announced = length;
        if (events.started) events.started(length);
        return ok_status();
      },
      [&](std::string_view piece) -> Status {
        if (received + piece.size() > kMaxPackageBytes)
          return make_error("the update package is larger than " +
                            std::to_string(kMaxPackageBytes >> 20) + " MiB");
        if (announced && received + piece.size() > *announced)
          return make_error("the update download is longer than the announced " +
                            std::to_string(*announced) + " bytes");
        if (auto written = write_all(file.fd(), piece); !written)
          return make_error("the update cannot be written beside " + target.executable + ": " +
                            written.error());
        hasher.feed(piece);
        received += piece.size();
        batcher.add(piece.size());
        // Starts writing each finished stretch to disk while the download
        // goes on, so the flush before the rename has little left to do.
        // Only a hint: the fsync below is what guarantees the bytes.
        if (received - flushed_up_to >= kWritebackStretch) {
          ::sync_file_range(file.fd(), static_cast<off_t>(flushed_up_to),
                            static_cast<off_t>(received - flushed_up_to), SYNC_FILE_RANGE_WRITE);
          flushed_up_to = received;
        }
        return ok_status();
      }};
  if (auto downloaded = download(offer.url, target.http, receiver); !downloaded) return downloaded;
  batcher.flush();
  if (announced && received != *announced)
    return make_error("the update download was cut off: " + std::to_string(received) + " of " +
                      std::to_string(*announced) + " bytes arrived");
  if (received == 0) return make_error("the update package is empty");
  if (events.finished) events.finished();

  if (auto verified = verify_package_signature(target.key, offer.signature, hasher.finish(),
                                               offer.version, target.platform);
      !verified)
    return verified;

  if (::fchmod(file.fd(), executable_info.st_mode & 07777) != 0 || ::fsync(file.fd()) != 0)
    return make_error("the update cannot be written beside " + target.executable + ": " +
                      last_os_error_text());
  file.close();
  if (::rename(file.path().c_str(), target.executable.c_str()) != 0)
    return make_error("the program file " + target.executable +
                      " cannot be replaced: " + last_os_error_text());
  file.committed();
  // The new program is in place; a folder that cannot be flushed only
  // risks the rename on a crash, so its error is still reported.
  if (auto synced = sync_folder(folder_of(target.executable)); !synced)
    return make_error("the update was put in place but its folder could not be flushed: " +
                      synced.error());
  return ok_status();
}

}  // namespace vorlane::update
