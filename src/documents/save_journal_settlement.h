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
  // The journal stays where it is: its document is gone, is another file
  // by now, or could not be written back (or the journal does not read).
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
};

// Settles every journal in the two folders of `folders` (the preferred one
// is not created when missing), one by one:
//  - an unfinished journal is deleted;
//  - a committed one whose document holds the new text (length and hash)
//    is deleted;
//  - otherwise its old bytes are written back in place (same file, same
//    mode, flushed; the document is locked meanwhile) and it is deleted;
//  - it is kept when the document is gone, is not a regular file, is
//    another file than the one saved (another inode), or when writing it
//    back fails; a crash during the settlement leaves it to the next start.
// A journal or document locked by a running save is left alone.
std::vector<SettledJournal> settle_save_journals(const SaveJournalFolders& folders);

// The payload of the "save-interrupted" event for the journals the person
// must hear of, restored and kept, in order: a list of
// {"path": document, "restored": true|false, "journal": null or the kept
// journal's path}; std::nullopt when there are none.
std::optional<Json> interrupted_saves_payload(const std::vector<SettledJournal>& settled);

}  // namespace vorlane
