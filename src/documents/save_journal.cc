#include "documents/save_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <limits>
#include <system_error>

#include "base/atomic_write.h"
#include "base/background_close.h"
#include "base/file_io.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "documents/content_hash.h"
#include "documents/file_lock.h"
#include "documents/save.h"

namespace vorlane {
namespace {

constexpr std::string_view kJournalBase = "vorlane-save-journal";
constexpr std::string_view kUnfinishedPrefix = ".vorlane-save-journal.vorlane-";
constexpr std::string_view kCommittedPrefix = "vorlane-save-journal.vorlane-";
constexpr std::string_view kUnfinishedSuffix = ".tmp";
constexpr std::string_view kCommittedSuffix = ".journal";
constexpr std::string_view kMagicLine = "vorlane save journal 2\n";
// Written by earlier versions, without piece hashes: still settled.
constexpr std::string_view kFirstMagicLine = "vorlane save journal 1\n";
// A header is the magic line, a path (at most PATH_MAX bytes on Linux) and
// a few numbers: anything longer is not one.
constexpr std::size_t kMaxTargetBytes = 8192;
constexpr std::size_t kMaxHeaderBytes = kMaxTargetBytes + 512;
constexpr const char* kDamaged = "save journal is damaged";
// A copy of everything there is (copy_to_end's own default).
constexpr std::uint64_t kWholeFile = std::numeric_limits<std::uint64_t>::max();

// "<pid>-<n>" between a prefix and a suffix.
bool has_journal_shape(std::string_view name, std::string_view prefix, std::string_view suffix) {
  if (!name.starts_with(prefix) || !name.ends_with(suffix)) return false;
  const std::string_view middle =
      name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  const std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == middle.size()) return false;
  return std::all_of(middle.begin(), middle.end(),
                     [](char c) { return c == '-' || (c >= '0' && c <= '9'); });
}

// Makes `folder` and its missing parents with mode 0700 (the XDG rule for
// folders a program creates under the user's base folders) and checks that
// it is a folder.
Status make_private_folder(const std::string& folder) {
  for (std::size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
      return make_error(last_os_error_text());
    }
    if (slash == std::string::npos) break;
  }
  struct stat info;
  if (::stat(folder.c_str(), &info) != 0) return make_error(last_os_error_text());
  if (!S_ISDIR(info.st_mode)) return make_error(os_error_text(ENOTDIR));
  return ok_status();
}

// The committed name of an unfinished journal's path.
std::string committed_path_of(const std::string& unfinished) {
  const std::size_t slash = unfinished.rfind('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  std::string name = unfinished.substr(name_start + 1);  // without the leading "."
  name.resize(name.size() - kUnfinishedSuffix.size());
  return unfinished.substr(0, name_start) + name + std::string(kCommittedSuffix);
}

// Renames without replacing: a name that exists already is never lost to a
// journal (file systems without the no-replace flag get a plain rename
// after a look for the name; the journal's name carries this process's id
// and a fresh number). Gives false when `to` exists.
Result<bool> rename_without_replacing(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
    return true;
  }
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS) return make_error(last_os_error_text());
  struct stat info;
  if (::lstat(to.c_str(), &info) == 0) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return make_error(last_os_error_text());
  return true;
}

// "notes.md" as "notes" and ".md" (a leading dot starts no extension).
std::pair<std::string, std::string> stem_and_extension(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return {name, ""};
  return {name.substr(0, dot), name.substr(dot)};
}

std::string local_time_stamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Reads exactly `length` bytes at `offset` (fewer only at the end).
Result<std::string> read_at(int fd, std::uint64_t offset, std::size_t length) {
  std::string bytes(length, '\0');
  std::size_t got_total = 0;
  while (got_total < length) {
    const ssize_t got = ::pread(fd, bytes.data() + got_total, length - got_total,
                                static_cast<off_t>(offset + got_total));
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) break;
    got_total += static_cast<std::size_t>(got);
  }
  bytes.resize(got_total);
  return bytes;
}

bool read_line(std::string_view& rest, std::string_view key, std::string_view& value) {
  const std::size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  const std::string_view line = rest.substr(0, end);
  if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') return false;
  value = line.substr(key.size() + 1);
  rest.remove_prefix(end + 1);
  return true;
}

bool read_number(std::string_view& rest, std::string_view key, std::uint64_t& number) {
  std::string_view value;
  if (!read_line(rest, key, value) || value.empty()) return false;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  return error == std::errc() && end == value.data() + value.size();
}

}  // namespace

SaveJournalFolders save_journal_folders(const AppPaths& paths) {
  SaveJournalFolders folders;
  if (!paths.state_dir.empty()) folders.preferred = join_path(paths.state_dir, "save-journal");
  folders.fallback = paths.temp_dir;
  if (folders.fallback.empty()) {
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    folders.fallback = error ? std::string("/tmp") : temporary.string();
  }
  return folders;
}

bool is_committed_journal_name(std::string_view name) {
  return has_journal_shape(name, kCommittedPrefix, kCommittedSuffix);
}

bool is_unfinished_journal_name(std::string_view name) {
  return has_journal_shape(name, kUnfinishedPrefix, kUnfinishedSuffix);
}

std::vector<std::string> journal_files_in(const std::string& folder) {
  std::vector<std::string> paths;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return paths;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (!is_committed_journal_name(name) && !is_unfinished_journal_name(name)) continue;
    std::string path = join_path(folder, name);
    // In the shared temporary folder another user may have made a file of
    // that name: only this user's own regular files are journals.
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
      continue;
    }
    paths.push_back(std::move(path));
  }
  ::closedir(dir);
  std::sort(paths.begin(), paths.end());
  return paths;
}

std::string encode_journal_header(const JournalHeader& header) {
  std::string text(header.pieces_hashed ? kMagicLine : kFirstMagicLine);
  text += "target " + std::to_string(header.target.size()) + "\n" + header.target + "\n";
  text += "inode " + std::to_string(header.inode) + "\n";
  text += "old-length " + std::to_string(header.old_length) + "\n";
  text += "new-length " + std::to_string(header.new_length) + "\n";
  text += "new-hash " + header.new_hash + "\n";
  if (header.pieces_hashed) {
    text += "piece-hashes " + std::to_string(header.piece_hashes.size()) + "\n";
  }
  return text + "\n";
}

std::optional<std::pair<JournalHeader, std::size_t>> decode_journal_header(std::string_view bytes) {
  std::string_view rest = bytes;
  JournalHeader header;
  if (rest.starts_with(kMagicLine)) {
    rest.remove_prefix(kMagicLine.size());
  } else if (rest.starts_with(kFirstMagicLine)) {
    rest.remove_prefix(kFirstMagicLine.size());
    header.pieces_hashed = false;
  } else {
    return std::nullopt;
  }
  std::uint64_t target_length = 0;
  if (!read_number(rest, "target", target_length) || target_length > kMaxTargetBytes ||
      rest.size() < target_length + 1 || rest[target_length] != '\n') {
    return std::nullopt;
  }
  header.target = std::string(rest.substr(0, target_length));
  rest.remove_prefix(target_length + 1);
  std::string_view hash;
  if (!read_number(rest, "inode", header.inode) ||
      !read_number(rest, "old-length", header.old_length) ||
      !read_number(rest, "new-length", header.new_length) || !read_line(rest, "new-hash", hash)) {
    return std::nullopt;
  }
  if (header.pieces_hashed) {
    // One hash per piece of the new text, no more.
    std::uint64_t hashes_length = 0;
    const std::uint64_t pieces = (header.new_length + kHashedPieceBytes - 1) / kHashedPieceBytes;
    if (!read_number(rest, "piece-hashes", hashes_length) ||
        hashes_length != pieces * kPieceHashBytes) {
      return std::nullopt;
    }
    header.piece_hashes.assign(static_cast<std::size_t>(hashes_length), '\0');
  }
  if (!rest.starts_with("\n")) return std::nullopt;
  header.new_hash = std::string(hash);
  rest.remove_prefix(1);
  return std::make_pair(std::move(header), bytes.size() - rest.size());
}

namespace {

// `header` as begin() writes it: hashes it does not have yet stand as
// zeros of their final length (a hash's hex digits, one short hash per
// piece), for seal() to write over.
JournalHeader with_room_for_hashes(const JournalHeader& header) {
  JournalHeader room = header;
  if (room.new_hash.empty()) room.new_hash.assign(content_hash(std::string_view()).size(), '0');
  if (room.pieces_hashed && room.piece_hashes.empty()) {
    const std::uint64_t pieces = (header.new_length + kHashedPieceBytes - 1) / kHashedPieceBytes;
    room.piece_hashes.assign(static_cast<std::size_t>(pieces * kPieceHashBytes), '\0');
  }
  return room;
}

}  // namespace

// The error of a journal that could not be written: the person reads where
// the safety copy was to go and why it could not, for each folder tried.
std::string journal_unwritable(const std::vector<std::pair<std::string, std::string>>& refusals) {
  std::string text = "save_journal_unwritable: ";
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    if (i > 0) text += "; ";
    text += quoted_path(refusals[i].first) + ": " + refusals[i].second;
  }
  return text;
}

std::string journal_unwritable(const std::string& folder, std::string_view reason) {
  return journal_unwritable({{folder, std::string(reason)}});
}

Result<SaveJournal> SaveJournal::begin(const SaveJournalFolders& folders,
                                       const JournalHeader& header, int document_fd) {
  std::vector<std::pair<std::string, std::string>> refusals;
  if (!folders.preferred.empty()) {
    if (Status made = make_private_folder(folders.preferred); !made) {
      refusals.emplace_back(folders.preferred, made.error());
    } else {
      Result<SaveJournal> journal = begin_in(folders.preferred, header, document_fd);
      if (journal || journal.error() == "file_changed") return journal;
      refusals.emplace_back(folders.preferred, journal.error());
    }
  }
  Result<SaveJournal> journal = begin_in(folders.fallback, header, document_fd);
  if (journal || journal.error() == "file_changed") return journal;
  refusals.emplace_back(folders.fallback, journal.error());
  return make_error(journal_unwritable(refusals));
}

Result<SaveJournal> SaveJournal::begin_in(const std::string& folder, const JournalHeader& header,
                                          int document_fd) {
  Result<TemporaryFile> file = temporary_file_path(join_path(folder, kJournalBase), 0600);
  if (!file) return std::move(file).take_error();
  SaveJournal journal(std::move(file->path), std::move(file->fd), header, 0);

  auto fail = [&](std::string text) -> Result<SaveJournal> {
    journal.discard();
    return make_error(std::move(text));
  };
  // A fresh file: the lock is free, unless the file system keeps none.
  if (Result<LockOutcome> locked = lock_whole_file(journal.fd_.get(), false); !locked) {
    return fail(locked.error());
  }
  const std::string encoded = encode_journal_header(with_room_for_hashes(header));
  journal.body_offset_ = encoded.size();
  if (Status written = write_all(journal.fd_.get(), encoded); !written) {
    return fail(written.error());
  }
  if (::lseek(document_fd, 0, SEEK_SET) < 0) return fail(last_os_error_text());
  Result<std::uint64_t> copied = copy_to_end(document_fd, journal.fd_.get());
  if (!copied) return fail(copied.error());
  if (*copied != header.old_length) return fail("file_changed");
  if (Status written = write_all(journal.fd_.get(), with_room_for_hashes(header).piece_hashes);
      !written) {
    return fail(written.error());
  }
  return journal;
}

Result<std::optional<SaveJournal>> SaveJournal::open_existing(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return make_error(last_os_error_text());
  Result<LockOutcome> locked = lock_whole_file(fd.get(), false);
  if (!locked) return std::move(locked).take_error();
  if (*locked == LockOutcome::kBusy) return std::optional<SaveJournal>();

  Result<std::string> bytes = read_at(fd.get(), 0, kMaxHeaderBytes);
  if (!bytes) return std::move(bytes).take_error();
  auto decoded = decode_journal_header(*bytes);
  if (!decoded) return make_error(kDamaged);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return make_error(last_os_error_text());
  JournalHeader& header = decoded->first;
  const std::uint64_t old_end = decoded->second + header.old_length;
  if (static_cast<std::uint64_t>(info.st_size) != old_end + header.piece_hashes.size()) {
    return make_error(kDamaged);
  }
  Result<std::string> hashes = read_at(fd.get(), old_end, header.piece_hashes.size());
  if (!hashes) return std::move(hashes).take_error();
  if (hashes->size() != header.piece_hashes.size()) return make_error(kDamaged);
  header.piece_hashes = std::move(*hashes);
  return std::optional<SaveJournal>(
      SaveJournal(path, std::move(fd), std::move(decoded->first), decoded->second));
}

Status SaveJournal::seal(const JournalHeader& hashes) {
  const std::string folder = path_parent(path_).value_or("");
  JournalHeader sealed = header_;
  sealed.new_hash = hashes.new_hash;
  sealed.piece_hashes = hashes.piece_hashes;
  const std::string encoded = encode_journal_header(sealed);
  // Only what begin() left room for: anything else would overwrite the
  // old bytes.
  if (encoded.size() != body_offset_ ||
      sealed.piece_hashes.size() != with_room_for_hashes(header_).piece_hashes.size()) {
    return make_error(journal_unwritable(folder, "the new text's hashes do not fit the journal"));
  }
  if (Status written = write_all_at(fd_.get(), encoded, 0); !written) {
    return make_error(journal_unwritable(folder, written.error()));
  }
  if (Status written =
          write_all_at(fd_.get(), sealed.piece_hashes, body_offset_ + header_.old_length);
      !written) {
    return make_error(journal_unwritable(folder, written.error()));
  }
  header_ = std::move(sealed);
  return ok_status();
}

Status SaveJournal::flush() {
  if (::fdatasync(fd_.get()) != 0) {
    return make_error(journal_unwritable(path_parent(path_).value_or(""), last_os_error_text()));
  }
  return ok_status();
}

Status SaveJournal::commit() {
  const std::string folder = path_parent(path_).value_or("");
  if (::fsync(fd_.get()) != 0) return make_error(journal_unwritable(folder, last_os_error_text()));
  const std::string committed = committed_path_of(path_);
  Result<bool> renamed = rename_without_replacing(path_, committed);
  if (!renamed) return make_error(journal_unwritable(folder, renamed.error()));
  if (!*renamed) return make_error(journal_unwritable(folder, os_error_text(EEXIST)));
  path_ = committed;
  if (Status synced = sync_folder(folder); !synced) {
    return make_error(journal_unwritable(folder, synced.error()));
  }
  return ok_status();
}

Status SaveJournal::restore_into(int document_fd) const {
  if (::lseek(fd_.get(), static_cast<off_t>(body_offset_), SEEK_SET) < 0) {
    return make_error(last_os_error_text());
  }
  if (::lseek(document_fd, 0, SEEK_SET) < 0) return make_error(last_os_error_text());
  Result<std::uint64_t> copied = copy_to_end(fd_.get(), document_fd, header_.old_length);
  if (!copied) return std::move(copied).take_error();
  if (*copied != header_.old_length) return make_error(kDamaged);
  if (::ftruncate(document_fd, static_cast<off_t>(*copied)) != 0) {
    return make_error(last_os_error_text());
  }
  if (::fsync(document_fd) != 0) return make_error(last_os_error_text());
  return ok_status();
}

Result<std::string> SaveJournal::read_old(std::uint64_t offset, std::size_t length) const {
  if (offset >= header_.old_length) return std::string();
  const std::uint64_t available = header_.old_length - offset;
  return read_at(fd_.get(), body_offset_ + offset,
                 static_cast<std::size_t>(std::min<std::uint64_t>(length, available)));
}

namespace {

// Copies `length` bytes of `source` from `offset` into a new file in
// `folder` named after `target` and `label` (see keep_copy_in).
Result<std::string> keep_bytes_in(const std::string& folder, const std::string& target,
                                  std::string_view label, int source, std::uint64_t offset,
                                  std::uint64_t length) {
  const std::size_t slash = target.rfind('/');
  std::string name = target.substr(slash == std::string::npos ? 0 : slash + 1);
  if (name.empty()) name = "document";
  const auto [stem, extension] = stem_and_extension(name);

  Result<TemporaryFile> file = temporary_file_path(join_path(folder, name), 0600);
  if (!file) return std::move(file).take_error();
  const auto fail = [&](std::string text) -> Result<std::string> {
    ::unlink(file->path.c_str());
    return make_error(std::move(text));
  };
  if (::lseek(source, static_cast<off_t>(offset), SEEK_SET) < 0) {
    return fail(last_os_error_text());
  }
  Result<std::uint64_t> copied = copy_to_end(source, file->fd.get(), length);
  if (!copied) return fail(copied.error());
  if (length != kWholeFile && *copied != length) return fail(kDamaged);
  if (::fsync(file->fd.get()) != 0) return fail(last_os_error_text());
  file->fd.reset();

  const std::string base = stem + "." + std::string(label) + "-" + local_time_stamp();
  for (int n = 1; n <= 100; ++n) {
    const std::string kept =
        join_path(folder, base + (n == 1 ? "" : "-" + std::to_string(n)) + extension);
    Result<bool> renamed = rename_without_replacing(file->path, kept);
    if (!renamed) return fail(renamed.error());
    if (!*renamed) continue;
    if (Status synced = sync_folder(folder); !synced) return std::move(synced).take_error();
    return kept;
  }
  return fail(os_error_text(EEXIST));
}

}  // namespace

Result<std::string> SaveJournal::keep_old_text_beside() const {
  const std::string folder = path_parent(path_).value_or(".");
  return keep_bytes_in(folder, header_.target, "before-interrupted-save", fd_.get(), body_offset_,
                       header_.old_length);
}

Result<std::string> keep_copy_in(const std::string& folder, const std::string& target,
                                 std::string_view label, int source_fd) {
  return keep_bytes_in(folder, target, label, source_fd, 0, kWholeFile);
}

void SaveJournal::discard() {
  if (!path_.empty()) ::unlink(path_.c_str());
  // The last close frees the old bytes' pages and blocks, as long for a
  // large document as its rewrite; the save need not wait for it.
  close_in_background(std::move(fd_));
}

void SaveJournal::keep() { fd_.reset(); }

void discard_superseded_journals(const std::string& folder, const std::string& target,
                                 std::uint64_t inode) {
  for (const std::string& path : journal_files_in(folder)) {
    const std::size_t slash = path.rfind('/');
    if (!is_committed_journal_name(std::string_view(path).substr(slash + 1))) continue;
    Result<std::optional<SaveJournal>> journal = SaveJournal::open_existing(path);
    if (!journal || !*journal) continue;
    const JournalHeader& header = (*journal)->header();
    if (header.target == target && header.inode == inode) {
      (*journal)->discard();
    }
  }
}

}  // namespace vorlane
