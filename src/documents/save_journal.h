// The save journal: what an in-place save writes before it touches a
// document, so that a crash at any moment of the rewrite can be undone at
// the next start.
//
// A journal is one file: a short text header (the document's path and inode
// number, the old length, the new text's length and hash) followed by the
// document's old bytes and a short hash of each piece of the new text
// (content_hash.h). It is written under an unfinished name, flushed, and
// only then renamed to its committed name (and the folder flushed); the
// document's first byte changes after that. After the document's final
// flush the journal is deleted. So:
//  - an unfinished journal means the document was never touched;
//  - a committed journal means the document holds the old text, the new
//    text, or the new text's first pieces over the old text (start-up
//    settles it, save_journal_settlement.h) -- unless someone changed the
//    document since, which the piece hashes tell.
//
// Journals live in "$XDG_STATE_HOME/com.vorlane.desktop/save-journal"
// (created 0700), which survives a reboot; only when that folder cannot be
// made do they go to the system temporary folder. A journal is locked
// (file_lock.h) for as long as its save runs, so a second instance of the
// program never settles a save that is still going on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/unique_fd.h"
#include "core/shell_host.h"

namespace vorlane {

struct SaveJournalFolders {
  // The journal folder proper; empty when there is none.
  std::string preferred;
  // The system temporary folder, for when `preferred` cannot be made.
  std::string fallback;
};

// "<state_dir>/save-journal" (none without a state folder) and the
// temporary folder.
SaveJournalFolders save_journal_folders(const AppPaths& paths);

struct JournalHeader {
  // The document's path as the save was given it.
  std::string target;
  // The document's inode number: a path that names another file by the
  // time the journal is settled is not overwritten.
  std::uint64_t inode = 0;
  std::uint64_t old_length = 0;
  std::uint64_t new_length = 0;
  // content_hash() of the new bytes.
  std::string new_hash;
  // Journals of the first format hash only the whole new text.
  bool pieces_hashed = true;
  // piece_hashes() of the new bytes, stored after the old bytes. A decoded
  // header holds as many zero bytes; SaveJournal::open_existing reads them.
  std::string piece_hashes;
};

// Journal file names: committed "vorlane-save-journal.vorlane-PID-N.journal",
// unfinished ".vorlane-save-journal.vorlane-PID-N.tmp" (the temporary-file
// scheme of atomic_write.h).
bool is_committed_journal_name(std::string_view name);
bool is_unfinished_journal_name(std::string_view name);

// The committed and unfinished journals in `folder` (full paths, sorted),
// regular files owned by this user only; an unreadable folder has none.
std::vector<std::string> journal_files_in(const std::string& folder);

// One journal, open and locked.
class SaveJournal {
 public:
  // Creates an unfinished journal (mode 0600, created exclusively) in
  // `folders.preferred` (made with its missing parents, 0700), or in
  // `folders.fallback` when it cannot be made or written there; locks it;
  // writes `header` and then all of `document_fd` from its start. Nothing
  // is flushed yet. A header without hashes (`new_hash` and `piece_hashes`
  // empty) gets room for them, filled by seal() before commit(). A document whose length is not
  // `header.old_length` when copied (changed by a writer that takes no lock) fails with
  // "file_changed"; a journal that neither folder takes fails with
  // "save_journal_unwritable: " + for each folder tried, the quoted folder
  // (as quoted_path gives it) + ": " + its reason, joined by "; ". On
  // failure nothing is left behind.
  static Result<SaveJournal> begin(const SaveJournalFolders& folders, const JournalHeader& header,
                                   int document_fd);

  // Opens the journal at `path` for settling: locks it without waiting
  // (std::nullopt when a running save holds it) and reads its header.
  // Errors: the operating system's text, or "save journal is damaged" for
  // a header that does not read or a length that does not match it.
  static Result<std::optional<SaveJournal>> open_existing(const std::string& path);

  SaveJournal(SaveJournal&&) = default;
  SaveJournal& operator=(SaveJournal&&) = default;

  // Writes the new text's hashes (`hashes.new_hash`, `hashes.piece_hashes`)
  // into a journal begun with a header whose hashes were still empty:
  // begin() then left room of their final length, so the hashing can run
  // while the old bytes are copied and flushed. Errors as begin()'s.
  Status seal(const JournalHeader& hashes);

  // Flushes what the journal holds so far (mostly the old bytes), so that
  // commit() has little left to flush. Errors as begin()'s.
  Status flush();

  // Flushes the journal, renames it to its committed name and flushes the
  // folder: from here on a crash is settled from it. Errors as begin()'s.
  Status commit();

  // Writes the old bytes back over `document_fd`: from the start, cut to
  // the old length, flushed.
  Status restore_into(int document_fd) const;

  // Reads `length` of the old bytes from `offset` (fewer at their end).
  Result<std::string> read_old(std::uint64_t offset, std::size_t length) const;

  // Writes the old bytes to a new file beside the journal, named after the
  // document ("notes.md" gives "notes.before-interrupted-save-20261215-
  // 183000.md", a "-2" and so on added when that name is taken), mode
  // 0600, flushed; gives its path. The journal itself is left as it is.
  Result<std::string> keep_old_text_beside() const;

  // Deletes the journal (a failed delete is ignored) and releases it (its
  // descriptor is closed in the background, base/background_close.h).
  void discard();

  // Closes the journal and leaves it on disk.
  void keep();

  const std::string& path() const { return path_; }
  const JournalHeader& header() const { return header_; }

 private:
  // begin() in the one folder `folder`; errors: "file_changed" or the
  // reason alone.
  static Result<SaveJournal> begin_in(const std::string& folder, const JournalHeader& header,
                                      int document_fd);

  SaveJournal(std::string path, UniqueFd fd, JournalHeader header, std::uint64_t body_offset)
      : path_(std::move(path)),
        fd_(std::move(fd)),
        header_(std::move(header)),
        body_offset_(body_offset) {}

  std::string path_;
  UniqueFd fd_;
  JournalHeader header_;
  std::uint64_t body_offset_ = 0;
};

// Copies the whole of `source_fd` into a new file in `folder`, named after
// the document `target` and `label` ("notes.md" with "changed-during-save"
// gives "notes.changed-during-save-20261215-183000.md", a "-2" and so on
// added when that name is taken), mode 0600, flushed; gives its path.
Result<std::string> keep_copy_in(const std::string& folder, const std::string& target,
                                 std::string_view label, int source_fd);

// Deletes the committed journals in `folder` for the file `target` with
// `inode` that no running save holds: a journal kept after a failed restore
// is stale once the same document has been saved whole again, and must not
// be played back over that save at the next start.
void discard_superseded_journals(const std::string& folder, const std::string& target,
                                 std::uint64_t inode);

// Encodes and reads back the header (exposed for tests). The reader gives
// the header and the number of bytes it takes.
std::string encode_journal_header(const JournalHeader& header);
std::optional<std::pair<JournalHeader, std::size_t>> decode_journal_header(std::string_view bytes);

}  // namespace vorlane
