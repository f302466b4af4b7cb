// Start-up settlement of the save journals a crash left behind (see
// save_journal.h): every document is made whole again, old or new, before
// the page opens any of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "documents/save_journal.h"

namespace vorlane {

enum class JournalOutcome {
  // The document holds exactly the new text (the crash came after the last
  // write): the save is complete and the journal deleted.
  kCompleted,
  // An unfinished journal: the document was never touched; deleted.
  kUnfinishedRemoved,
  // The old text was written back over the document; journal deleted.
  kRestored,
  // The document is no longer as the interrupted save left it: someone has
  // changed it since (in place or by putting another file at its path), or
  // it is gone. It is left alone, the old text is written to a file beside
  // the journal (`previous_version`) and the journal deleted.
  kOldTextKept,
  // The journal stays where it is: the document could not be opened or
  // written back, the old text could not be kept beside it, or the journal
  // does not read. The next start tries again.
  kKept,
  // A running save holds the journal or its document: left alone.
  kInUse,
};

struct SettledJournal {
  JournalOutcome outcome = JournalOutcome::kKept;
  // The document the journal was for ("" when the journal does not read).
  std::string target;
  // The journal's path (where it stays when kept).
  std::string journal;
  // Why a journal was kept.
  std::string reason;
  // Where the old text was written (kOldTextKept).
  std::string previous_version;
};

// Settles every journal in the two folders of `folders` (the preferred one
// is not created when missing), one by one:
//  - an unfinished journal is deleted;
//  - a committed one whose document holds the new text (length and hash)
//    is deleted;
//  - a document that holds what the save could have left -- the old text,
//    or the new text's first pieces (each checked against its hash) over
//    the old text, at the length that leaves -- gets its old bytes back in
//    place (same file, same mode, flushed; locked meanwhile), and the
//    journal is deleted;
//  - any other content is newer work, never overwritten; so is another
//    file at the path (another inode), and a document that is gone: the
//    old text goes to a file beside the journal, then the journal is
//    deleted;
//  - it is kept when the document cannot be opened or written back, or the
//    old text cannot be written out; a crash during the settlement leaves
//    it to the next start.
// A journal or document locked by a running save is left alone. Journals
// of the first format carry no piece hashes: only the whole old or new
// text counts as theirs.
std::vector<SettledJournal> settle_save_journals(const SaveJournalFolders& folders);

// The payload of the "save-interrupted" event for the journals the person
// must hear of, restored and kept, in order: a list of
// {"path": document, "restored": true|false, "journal": null or the kept
// journal's path, "previousVersion": null or the file holding the old text
// of a document changed since}; std::nullopt when there are none.
std::optional<Json> interrupted_saves_payload(const std::vector<SettledJournal>& settled);

}  // namespace vorlane
