#include "documents/save.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "base/atomic_write.h"
#include "base/file_io.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/regular_file.h"
#include "base/spliced_write.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/content_hash.h"
#include "documents/file_identity.h"
#include "documents/file_lock.h"
#include "documents/write_lease.h"

namespace vorlane {
namespace {

// How long a save waits for another program's lock on its document before
// it answers "file_in_use".
constexpr auto kForeignLockPatience = std::chrono::seconds(5);
constexpr auto kLockRetryInterval = std::chrono::milliseconds(25);

// The files (device and inode) that an in-place save of this process holds
// locked. Saves run on worker threads, and one of a large document may hold
// its lock for many seconds: a second save of the same file waits for it
// without bound, while a lock held by anyone else is waited for only
// briefly.
class FilesBeingSaved {
 public:
  void add(const struct stat& info) {
    std::lock_guard lock(mutex_);
    files_.insert({info.st_dev, info.st_ino});
  }
  void remove(const struct stat& info) {
    std::lock_guard lock(mutex_);
    files_.erase(files_.find({info.st_dev, info.st_ino}));
  }
  bool contains(const struct stat& info) {
    std::lock_guard lock(mutex_);
    return files_.contains({info.st_dev, info.st_ino});
  }

 private:
  std::mutex mutex_;
  std::multiset<std::pair<dev_t, ino_t>> files_;
};

std::atomic<const SaveTestHooks*> installed_hooks{nullptr};

FilesBeingSaved& files_being_saved() {
  static FilesBeingSaved files;
  return files;
}

// Locks the document `fd` (described by `info`) for a save: at once when
// it is free, after the save of this process that holds it ends, or after
// another program lets go within kForeignLockPatience; kBusy when that
// program still holds it then.
Result<LockOutcome> lock_for_save(int fd, const struct stat& info) {
  const auto deadline = std::chrono::steady_clock::now() + kForeignLockPatience;
  for (;;) {
    Result<LockOutcome> locked = lock_whole_file(fd, false);
    if (!locked || *locked != LockOutcome::kBusy) return locked;
    // Held by a save of ours, then the lock is ours to wait for (the lock
    // is exclusive: while it is listed, no one else holds it).
    if (files_being_saved().contains(info)) return lock_whole_file(fd, true);
    if (std::chrono::steady_clock::now() >= deadline) return LockOutcome::kBusy;
    std::this_thread::sleep_for(kLockRetryInterval);
  }
}

// Lists a locked document among the files being saved while it lives.
class SaveInProgress {
 public:
  explicit SaveInProgress(const struct stat& info) : info_(info) { files_being_saved().add(info); }
  ~SaveInProgress() { files_being_saved().remove(info_); }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;

 private:
  struct stat info_;
};

// Whether `info` describes one of the kernel's own file systems (/proc,
// /sys and their kin). Their files show a size of 0 or a page whatever they
// hold, some may be written by the process they describe, and none takes a
// new file: no document is kept there, and a save into one would fail
// with a misleading reason (a conflict, a missing file) or none.
bool is_system_file_system(const struct statfs& info) {
  switch (static_cast<unsigned long>(info.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
      return true;
    default:
      return false;
  }
}

// kSystemFileSystem when the folder that would hold `path` (the nearest
// one that exists) is on one of the kernel's own file systems.
Status not_in_system_folder(const std::string& path) {
  std::optional<std::string> folder = path_parent(path);
  std::string probe = folder && !folder->empty() ? *folder : ".";
  for (;;) {
    struct statfs info;
    if (::statfs(probe.c_str(), &info) == 0) {
      if (is_system_file_system(info)) return make_error(kSystemFileSystem);
      return ok_status();
    }
    // A folder still to be made: its nearest existing parent decides.
    std::optional<std::string> parent = path_parent(probe);
    if (errno != ENOENT || !parent || parent->empty() || *parent == probe) return ok_status();
    probe = *parent;
  }
}

Status seek_to_start(int fd) {
  if (::lseek(fd, 0, SEEK_SET) < 0) return make_error(last_os_error_text());
  return ok_status();
}

void reach(const SaveTestHooks* hooks, SaveStage stage) {
  if (hooks != nullptr && hooks->at_stage) hooks->at_stage(stage);
}

// Writes `bytes` over the whole of `fd`: from the start, cut to their
// length, flushed to disk. The bytes go through a pipe
// (base/spliced_write.h): the text was made just now, and on virtual
// machines a plain write of fresh memory was the slowest step of a large
// save.
Status rewrite_in_place(int fd, std::string_view bytes, const SaveTestHooks* hooks) {
  const std::size_t length = bytes.size();
  std::uint64_t offset = 0;
  if (hooks != nullptr && hooks->at_stage) {
    // Where a kill stops a write: between pages.
    const std::size_t half = bytes.size() / 2 / kHashedPieceBytes * kHashedPieceBytes;
    if (Status status = spliced_write_all_at(fd, bytes.substr(0, half), 0); !status) {
      return status;
    }
    reach(hooks, SaveStage::kRewriteHalfway);
    bytes.remove_prefix(half);
    offset = half;
  }
  if (Status status = spliced_write_all_at(fd, bytes, offset); !status) return status;
  if (::ftruncate(fd, static_cast<off_t>(length)) != 0) {
    return make_error(last_os_error_text());
  }
  if (::fsync(fd) != 0) return make_error(last_os_error_text());
  return ok_status();
}

// From this size on the journal's two hashes of the new text are made side
// by side: each is a pass over all of it (a 50 MB save spent about a tenth
// of its time in them, one after the other).
constexpr std::size_t kHashSideBySideBytes = std::size_t{4} << 20;

// Fills the header's whole-text hash and piece hashes of `bytes`: the
// piece hashes on a helper thread meanwhile for a long text. Gives false,
// the header untouched, when `stop` is set before they are done.
bool hash_new_text(std::string_view bytes, JournalHeader& header, const std::atomic<bool>& stop) {
  std::optional<std::thread> helper;
  std::optional<std::string> pieces;
  bool helper_ran = false;
  if (bytes.size() >= kHashSideBySideBytes) {
    try {
      helper.emplace([&] {
        try {
          pieces = piece_hashes_unless_stopped(bytes, stop);
          helper_ran = true;
        } catch (...) {
          // Made again below, where a failure reaches the caller.
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: one after the other.
    }
  }
  // Joined however this ends.
  struct JoinAtEnd {
    std::optional<std::thread>& thread;
    ~JoinAtEnd() {
      if (thread && thread->joinable()) thread->join();
    }
  } join_at_end{helper};
  std::optional<std::string> whole = content_hash_unless_stopped(bytes, stop);
  if (helper) helper->join();
  if (!helper_ran) pieces = piece_hashes_unless_stopped(bytes, stop);
  if (!whole || !pieces) return false;
  header.new_hash = std::move(*whole);
  header.piece_hashes = std::move(*pieces);
  return true;
}

// The new text's hashes for the journal, made on a thread of their own for
// a long text from the moment the text is known: meanwhile the save
// checks the text and the document (reading and hashing its old text) and the journal
// copies and flushes the old bytes, passes that wait on the disk where the
// hashes wait on the processor. take() gives them, made on the caller's
// thread when no thread could be had or the hashing failed there. A save
// that ends without them stops the hashing within a megabyte.
class NewTextHashes {
 public:
  explicit NewTextHashes(std::string_view bytes) : bytes_(bytes) {
    if (bytes.size() < kHashSideBySideBytes) return;
    try {
      thread_.emplace([this] {
        try {
          done_ = hash_new_text(bytes_, hashes_, stop_);
        } catch (...) {
          // Made again by take(), where a failure reaches the caller.
        }
      });
    } catch (const std::system_error&) {
      // No thread to be had: take() hashes.
    }
  }
  ~NewTextHashes() {
    stop_.store(true);
    join();
  }
  NewTextHashes(const NewTextHashes&) = delete;
  NewTextHashes& operator=(const NewTextHashes&) = delete;

  // Whether the hashes are being made on their own thread.
  bool made_beside() const { return thread_.has_value(); }

  // The header's new_hash and piece_hashes for the text.
  const JournalHeader& take() {
    join();
    if (!done_) {
      static const std::atomic<bool> never{false};
      done_ = hash_new_text(bytes_, hashes_, never);
    }
    return hashes_;
  }

 private:
  void join() {
    if (thread_ && thread_->joinable()) thread_->join();
  }

  std::string_view bytes_;
  JournalHeader hashes_;
  bool done_ = false;
  std::atomic<bool> stop_{false};
  std::optional<std::thread> thread_;
};

std::optional<std::string> identity_of_path(const std::string& path) {
  UniqueFd fd(open_nonblocking_or_wait_for_lease(path, O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return std::nullopt;
  return file_identity_of(fd.get());
}

// Whether `now` is the file `then` described, unwritten since: a write by
// anyone moves the change time, and mostly the size or modification time.
bool same_file_unwritten(const struct stat& then, const struct stat& now) {
  return then.st_dev == now.st_dev && then.st_ino == now.st_ino && then.st_size == now.st_size &&
         then.st_mtim.tv_sec == now.st_mtim.tv_sec && then.st_mtim.tv_nsec == now.st_mtim.tv_nsec &&
         then.st_ctim.tv_sec == now.st_ctim.tv_sec && then.st_ctim.tv_nsec == now.st_ctim.tv_nsec;
}

// Whether `path` still names the open file `fd`: another editor's save
// through a temporary file puts a new file in its place.
bool path_names(const std::string& path, int fd) {
  struct stat named;
  struct stat open;
  return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
         named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// "file_changed" unless the document `fd` at `path` is as the save found it
// (`found`): unwritten since, and still at its path.
Status unchanged_since(int fd, const std::string& path, const struct stat& found) {
  struct stat now;
  if (::fstat(fd, &now) != 0) return make_error(last_os_error_text());
  if (!same_file_unwritten(found, now) || !path_names(path, fd)) return make_error("file_changed");
  return ok_status();
}

// Whether `fd` holds exactly `bytes`, read back from the disk's cache.
Result<bool> holds_exactly(int fd, std::string_view bytes) {
  struct stat info;
  if (::fstat(fd, &info) != 0) return make_error(last_os_error_text());
  if (static_cast<std::uint64_t>(info.st_size) != bytes.size()) return false;
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::string piece(kPiece, '\0');
  for (std::size_t offset = 0; offset < bytes.size();) {
    const std::size_t want = std::min(kPiece, bytes.size() - offset);
    const ssize_t got = ::pread(fd, piece.data(), want, static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return make_error(last_os_error_text());
    if (got == 0) return false;
    if (std::string_view(piece.data(), static_cast<std::size_t>(got)) !=
        bytes.substr(offset, static_cast<std::size_t>(got))) {
      return false;
    }
    offset += static_cast<std::size_t>(got);
  }
  return true;
}

// After the rewrite: "file_changed" when another program wrote to the
// document during it (or put another file at its path). Under a lease that
// kept writers out nothing can have been written; otherwise the document
// must read back as exactly `bytes`. When it does not, another program's
// bytes are in it: the document is left as it is (that program may still be
// writing) and a copy of it is kept in `keep_folder`, named in the error as
// "file_changed: " + the quoted copy's path.
Status no_outside_write_during(int fd, const std::string& path, std::string_view bytes,
                               const WriteLease& lease, const std::string& keep_folder) {
  if (!lease.keeps_writers_out()) {
    Result<bool> ours = holds_exactly(fd, bytes);
    if (!ours) return std::move(ours).take_error();
    if (!*ours) {
      Result<std::string> kept = keep_copy_in(keep_folder, path, "changed-during-save", fd);
      if (!kept) return make_error("file_changed");
      return make_error("file_changed: " + quoted_path(*kept));
    }
  }
  if (!path_names(path, fd)) return make_error("file_changed");
  return ok_status();
}

// The in-place save of the open, locked document `fd` at `path` (the steps
// after the conflict check): journal, rewrite, and restore on failure.
// `found` is the document as the save found it after taking its lock;
// `hashes` are being made of `bytes`.
Status save_in_place(int fd, const std::string& path, std::string_view bytes, NewTextHashes& hashes,
                     const struct stat& found, const WriteLease& lease,
                     const SaveJournalFolders& folders, const SaveTestHooks* hooks) {
  const struct stat& info = found;
  JournalHeader header;
  // Start-up runs in another working folder: the journal names the file
  // absolutely.
  std::error_code ignored;
  header.target = path.starts_with('/') ? path : std::filesystem::absolute(path, ignored).string();
  header.inode = static_cast<std::uint64_t>(info.st_ino);
  header.old_length = static_cast<std::uint64_t>(info.st_size);
  header.new_length = bytes.size();
  // Begun without the hashes, which are made meanwhile; sealed in before
  // the journal is committed, so a committed journal always has them.
  Result<SaveJournal> journal = SaveJournal::begin(folders, header, fd);
  if (!journal) return std::move(journal).take_error();
  // While the hashes are still being made, the old bytes are flushed:
  // commit() then flushes little more than the hashes. A short text's
  // journal is flushed once, by commit().
  Status sealed = hashes.made_beside() ? journal->flush() : ok_status();
  if (sealed) sealed = journal->seal(hashes.take());
  if (!sealed) {
    journal->discard();
    return sealed;
  }
  reach(hooks, SaveStage::kJournalWritten);
  if (Status committed = journal->commit(); !committed) {
    journal->discard();
    return committed;
  }
  reach(hooks, SaveStage::kJournalCommitted);
  // The last moment to refuse with the document untouched: a write that
  // took no lock (without a lease, any other program's) since the check
  // would be overwritten, and the journal might hold it instead of the
  // text that was checked.
  if (Status unchanged = unchanged_since(fd, path, found); !unchanged) {
    journal->discard();
    return unchanged;
  }

  Status rewritten = rewrite_in_place(fd, bytes, hooks);
  if (hooks != nullptr && !hooks->rewrite_error.empty()) {
    rewritten = make_error(hooks->rewrite_error);
  }
  const std::string journal_folder = path_parent(journal->path()).value_or("");
  if (rewritten) {
    reach(hooks, SaveStage::kRewritten);
    Status alone = no_outside_write_during(fd, path, bytes, lease, journal_folder);
    // Either way the old text is history: the document holds our text, or
    // another program's writes over it, which a restore would undo.
    journal->discard();
    if (alone) discard_superseded_journals(journal_folder, header.target, header.inode);
    return alone;
  }

  Status restored = journal->restore_into(fd);
  if (hooks != nullptr && !hooks->restore_error.empty()) {
    restored = make_error(hooks->restore_error);
  }
  if (restored) {
    journal->discard();
    return rewritten;
  }
  journal->keep();
  return make_error(rewritten.error() + "; rollback failed: " + restored.error() +
                    "; original backup: " + quoted_path(journal->path()));
}

}  // namespace

void install_save_test_hooks(const SaveTestHooks* hooks) { installed_hooks.store(hooks); }

const SaveTestHooks* installed_save_test_hooks() { return installed_hooks.load(); }

std::string quoted_path(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : lossy_utf8(text)) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

Result<std::optional<std::string>> save_text_file(const std::string& path, std::string content,
                                                  const TextEncoding& encoding,
                                                  const ExpectedText& expected,
                                                  const SaveJournalFolders& journal_folders,
                                                  const SaveTestHooks* hooks,
                                                  std::string* text_hash) {
  const bool checked = expected.content.has_value() || expected.hash.has_value();
  if (Status place = not_in_system_folder(path); !place) return std::move(place).take_error();
  // The bytes to write, declared before the hashes made of them: the
  // hashing stops before the bytes go.
  std::string bytes;
  std::optional<NewTextHashes> hashes;
  if (saved_as_its_own_bytes(encoding)) {
    // The text is its bytes: hashed while it is checked for UTF-8 (each a
    // pass over all of it) and the document opened, locked and checked.
    bytes = std::move(content);
    hashes.emplace(bytes);
    if (Status valid = check_text_for_save(bytes); !valid) return std::move(valid).take_error();
  } else {
    if (text_hash != nullptr) *text_hash = content_hash(content);  // the bytes will differ
    Result<std::string> encoded = encode_text_for_save(std::move(content), encoding);
    if (!encoded) return std::move(encoded).take_error();
    bytes = std::move(*encoded);
  }

  // Without blocking and O_NOCTTY: opening a FIFO or a terminal by mistake
  // must neither hang nor adopt it; such files are refused just below. A
  // document another save holds a lease on is waited for.
  UniqueFd fd(open_nonblocking_or_wait_for_lease(path, O_RDWR | O_CLOEXEC | O_NOCTTY));
  if (!fd.valid()) {
    if (errno != ENOENT) return make_error(last_os_error_text());
    if (checked) return make_error("file_not_found");
    const bool own_bytes = hashes.has_value();
    hashes.reset();  // a new file has no journal
    if (Status written = write_file_atomically(path, bytes); !written) {
      return std::move(written).take_error();
    }
    if (text_hash != nullptr && own_bytes) *text_hash = content_hash(bytes);
    return identity_of_path(path);
  }
  // The file itself too: a link elsewhere may lead into /proc.
  struct statfs file_system;
  if (::fstatfs(fd.get(), &file_system) == 0 && is_system_file_system(file_system)) {
    return make_error(kSystemFileSystem);
  }
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return make_error(last_os_error_text());
  if (!S_ISREG(info.st_mode)) return make_error("not_a_regular_file");
  // Made while the document is locked and checked.
  if (!hashes) hashes.emplace(bytes);

  // Held until the descriptor closes, after the final flush.
  Result<LockOutcome> locked = lock_for_save(fd.get(), info);
  if (!locked) return std::move(locked).take_error();
  if (*locked == LockOutcome::kBusy) return make_error("file_in_use");
  std::optional<SaveInProgress> in_progress;
  if (*locked == LockOutcome::kLocked) in_progress.emplace(info);
  // Released before the descriptor closes, after the last check.
  WriteLease lease = WriteLease::take(fd.get());
  // The document as found once it is ours: anything written after this is
  // someone else's.
  struct stat found;
  if (::fstat(fd.get(), &found) != 0) return make_error(last_os_error_text());

  if (checked) {
    Result<std::string> current = read_to_end(fd.get());
    if (!current) return std::move(current).take_error();
    Result<DecodedText> decoded = decode_text_bytes(std::move(*current));
    if (!decoded) return std::move(decoded).take_error();
    const bool same = expected.content ? decoded->text == *expected.content
                                       : content_hash(decoded->text) == *expected.hash;
    if (!same) return make_error("file_changed");
    if (Status status = seek_to_start(fd.get()); !status) return std::move(status).take_error();
  }

  if (hooks == nullptr) hooks = installed_save_test_hooks();
  if (Status saved =
          save_in_place(fd.get(), path, bytes, *hashes, found, lease, journal_folders, hooks);
      !saved) {
    return std::move(saved).take_error();
  }
  if (text_hash != nullptr && saved_as_its_own_bytes(encoding)) {
    *text_hash = hashes->take().new_hash;
  }
  lease.release();
  in_progress.reset();
  fd.reset();
  return identity_of_path(path);
}

Status write_new_binary_file(const std::string& path, std::string_view data) {
  std::optional<std::string> folder = path_parent(path);
  if (folder && !folder->empty()) {
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) return make_error(os_error_text(error));
  }
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kDefaultFileMode));
  if (!fd.valid()) {
    if (errno == EEXIST) return make_error("file_exists");
    return make_error(last_os_error_text());
  }
  Status written = write_all(fd.get(), data);
  if (written && ::fsync(fd.get()) != 0) written = make_error(last_os_error_text());
  if (!written) {
    fd.reset();
    ::unlink(path.c_str());
  }
  return written;
}

}  // namespace vorlane
