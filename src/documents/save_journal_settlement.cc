#include "documents/save_journal_settlement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/os_error.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "documents/content_hash.h"
#include "documents/file_lock.h"

namespace vorlane {
namespace {

SettledJournal kept(std::string target, std::string journal, std::string reason) {
  return {JournalOutcome::kKept, std::move(target), std::move(journal), std::move(reason)};
}

SettledJournal settle_unfinished(const std::string& path) {
  SettledJournal settled{JournalOutcome::kUnfinishedRemoved, "", path, ""};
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

SettledJournal settle_committed(const std::string& path) {
  Result<std::optional<SaveJournal>> opened = SaveJournal::open_existing(path);
  if (!opened) return kept("", path, opened.error());
  if (!*opened) return {JournalOutcome::kInUse, "", path, ""};
  SaveJournal& journal = **opened;
  const JournalHeader& header = journal.header();
  const std::string target = header.target;

  UniqueFd document(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!document.valid()) return kept(target, path, last_os_error_text());
  struct stat info;
  if (::fstat(document.get(), &info) != 0) return kept(target, path, last_os_error_text());
  if (!S_ISREG(info.st_mode)) return kept(target, path, "not_a_regular_file");
  if (static_cast<std::uint64_t>(info.st_ino) != header.inode) {
    return kept(target, path, "the path names another file now");
  }
  Result<LockOutcome> locked = lock_whole_file(document.get(), false);
  if (!locked) return kept(target, path, locked.error());
  if (*locked == LockOutcome::kBusy) return {JournalOutcome::kInUse, target, path, ""};

  if (static_cast<std::uint64_t>(info.st_size) == header.new_length) {
    Result<std::string> hash = content_hash_of_file(document.get(), header.new_length);
    if (hash && *hash == header.new_hash) {
      journal.discard();
      return {JournalOutcome::kCompleted, target, path, ""};
    }
  }
  if (Status restored = journal.restore_into(document.get()); !restored) {
    journal.keep();
    return kept(target, path, restored.error());
  }
  journal.discard();
  return {JournalOutcome::kRestored, target, path, ""};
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
      list.push_back(
          {{"path", lossy_utf8(journal.target)}, {"restored", true}, {"journal", nullptr}});
    } else if (journal.outcome == JournalOutcome::kKept) {
      list.push_back({{"path", lossy_utf8(journal.target)},
                      {"restored", false},
                      {"journal", lossy_utf8(journal.journal)}});
    }
  }
  if (list.empty()) return std::nullopt;
  return list;
}

}  // namespace vorlane
