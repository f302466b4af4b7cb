#include "documents/save_journal_settlement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/content_hash.h"
#include "documents/file_lock.h"

namespace vorlane {
namespace {

SettledJournal kept(std::string target, std::string journal, std::string reason) {
  return {JournalOutcome::kKept, std::move(target), std::move(journal), std::move(reason), ""};
}

SettledJournal settle_unfinished(const std::string& path) {
  SettledJournal settled{JournalOutcome::kUnfinishedRemoved, "", path, "", ""};
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return kept("", path, last_os_error_text());
  Result<LockOutcome> locked = lock_whole_file(fd.get(), false);
  if (!locked) return kept("", path, locked.error());
  if (*locked == LockOutcome::kBusy) {
    settled.outcome = JournalOutcome::kInUse;
    return settled;
  }
  ::unlink(path.c_str());
  return settled;
}

enum class DocumentState {
  // Exactly the new text.
  kNew,
  // The old text, or the new text's first pieces over it.
  kInterrupted,
  // Anything else: newer work.
  kChangedSince,
};

constexpr std::size_t kCompareBlock = 1 << 20;

// How far the new text's pieces reach at the start of the document `fd` of
// `size` bytes: the end of the last piece, in order from the first, whose
// bytes match its hash (0 for a journal without piece hashes).
Result<std::uint64_t> new_pieces_written(int fd, std::uint64_t size, const JournalHeader& header) {
  std::uint64_t written = 0;
  if (!header.pieces_hashed) return written;
  std::string block(kCompareBlock, '\0');
  while (written < header.new_length) {
    const std::uint64_t want = std::min<std::uint64_t>(
        {kCompareBlock, header.new_length - written, size > written ? size - written : 0});
    if (want == 0) return written;
    const ssize_t got =
        ::pread(fd, block.data(), static_cast<std::size_t>(want), static_cast<off_t>(written));
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) return written;
    const std::string_view read(block.data(), static_cast<std::size_t>(got));
    for (std::size_t offset = 0; offset < read.size(); offset += kHashedPieceBytes) {
      const std::uint64_t piece = written / kHashedPieceBytes;
      const std::size_t length = static_cast<std::size_t>(
          std::min<std::uint64_t>(kHashedPieceBytes, header.new_length - written));
      // A piece cut short by the end of the read is read again whole next
      // time; one cut by the end of the file does not match.
      if (offset + length > read.size()) {
        if (written + length > size) return written;
        break;
      }
      const std::string expected = header.piece_hashes.substr(
          static_cast<std::size_t>(piece) * kPieceHashBytes, kPieceHashBytes);
      if (piece_hash(read.substr(offset, length)) != expected) return written;
      written += length;
    }
  }
  return written;
}

// Whether the document's bytes from `from` to its end are the old text's.
Result<bool> ends_with_old_text(int fd, std::uint64_t from, const SaveJournal& journal) {
  for (std::uint64_t offset = from; offset < journal.header().old_length;) {
    Result<std::string> old = journal.read_old(offset, kCompareBlock);
    if (!old) return std::move(old).take_error();
    std::string current(old->size(), '\0');
    const ssize_t got = ::pread(fd, current.data(), current.size(), static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      return make_error(last_os_error_text());
    }
    if (got == 0) return false;
    current.resize(static_cast<std::size_t>(got));
    if (old->compare(0, current.size(), current) != 0) return false;
    offset += current.size();
  }
  return true;
}

// What the document `fd` of `size` bytes holds, against what the journal's
// save could have left there: it rewrote from the start, so the new text
// reaches some whole number of pieces (or its end) over the old bytes,
// which stay beyond; the file is as long as the longer of the two until
// the final cut to the new length.
Result<DocumentState> state_of_document(int fd, std::uint64_t size, const SaveJournal& journal) {
  const JournalHeader& header = journal.header();
  if (size == header.new_length) {
    Result<std::string> hash = content_hash_of_file(fd, header.new_length);
    if (!hash) return std::move(hash).take_error();
    if (*hash == header.new_hash) return DocumentState::kNew;
  }
  Result<std::uint64_t> written = new_pieces_written(fd, size, header);
  if (!written) return std::move(written).take_error();
  if (size != std::max(header.old_length, *written)) return DocumentState::kChangedSince;
  Result<bool> rest_is_old = ends_with_old_text(fd, *written, journal);
  if (!rest_is_old) return std::move(rest_is_old).take_error();
  return *rest_is_old ? DocumentState::kInterrupted : DocumentState::kChangedSince;
}

// The document is newer work or gone: its old text goes beside the journal.
SettledJournal keep_old_text(SaveJournal& journal, const std::string& path) {
  const std::string target = journal.header().target;
  Result<std::string> copy = journal.keep_old_text_beside();
  if (!copy) {
    journal.keep();
    return kept(target, path, copy.error());
  }
  journal.discard();
  return {JournalOutcome::kOldTextKept, target, path, "", std::move(*copy)};
}

SettledJournal settle_committed(const std::string& path) {
  Result<std::optional<SaveJournal>> opened = SaveJournal::open_existing(path);
  if (!opened) return kept("", path, opened.error());
  if (!*opened) return {JournalOutcome::kInUse, "", path, "", ""};
  SaveJournal& journal = **opened;
  const JournalHeader& header = journal.header();
  const std::string target = header.target;

  UniqueFd document(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!document.valid()) {
    if (errno == ENOENT) return keep_old_text(journal, path);
    return kept(target, path, last_os_error_text());
  }
  struct stat info;
  if (::fstat(document.get(), &info) != 0) return kept(target, path, last_os_error_text());
  if (!S_ISREG(info.st_mode) || static_cast<std::uint64_t>(info.st_ino) != header.inode) {
    return keep_old_text(journal, path);
  }
  Result<LockOutcome> locked = lock_whole_file(document.get(), false);
  if (!locked) return kept(target, path, locked.error());
  if (*locked == LockOutcome::kBusy) return {JournalOutcome::kInUse, target, path, "", ""};

  Result<DocumentState> state =
      state_of_document(document.get(), static_cast<std::uint64_t>(info.st_size), journal);
  if (!state) return kept(target, path, state.error());
  if (*state == DocumentState::kNew) {
    journal.discard();
    return {JournalOutcome::kCompleted, target, path, "", ""};
  }
  if (*state == DocumentState::kChangedSince) return keep_old_text(journal, path);
  if (Status restored = journal.restore_into(document.get()); !restored) {
    journal.keep();
    return kept(target, path, restored.error());
  }
  journal.discard();
  return {JournalOutcome::kRestored, target, path, "", ""};
}

}  // namespace

std::vector<SettledJournal> settle_save_journals(const SaveJournalFolders& folders) {
  std::vector<SettledJournal> settled;
  for (const std::string* folder : {&folders.preferred, &folders.fallback}) {
    if (folder->empty()) continue;
    if (folder == &folders.fallback && *folder == folders.preferred) continue;
    for (const std::string& path : journal_files_in(*folder)) {
      const std::string name = path.substr(path.rfind('/') + 1);
      settled.push_back(is_unfinished_journal_name(name) ? settle_unfinished(path)
                                                         : settle_committed(path));
    }
  }
  return settled;
}

// Paths are bytes; the page gets them as text (U+FFFD for bytes that are not
// UTF-8), as error texts show them.
std::optional<Json> interrupted_saves_payload(const std::vector<SettledJournal>& settled) {
  Json list = Json::array();
  for (const SettledJournal& journal : settled) {
    if (journal.outcome == JournalOutcome::kRestored) {
      list.push_back({{"path", lossy_utf8(journal.target)},
                      {"restored", true},
                      {"journal", nullptr},
                      {"previousVersion", nullptr}});
    } else if (journal.outcome == JournalOutcome::kOldTextKept) {
      list.push_back({{"path", lossy_utf8(journal.target)},
                      {"restored", false},
                      {"journal", nullptr},
                      {"previousVersion", lossy_utf8(journal.previous_version)}});
    } else if (journal.outcome == JournalOutcome::kKept) {
      list.push_back({{"path", lossy_utf8(journal.target)},
                      {"restored", false},
                      {"journal", lossy_utf8(journal.journal)},
                      {"previousVersion", nullptr}});
    }
  }
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace vorlane
