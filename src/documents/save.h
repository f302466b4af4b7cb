// Saving documents and writing files for the page.
//
// An existing document is rewritten in place through one descriptor, held
// and locked from the conflict check to the final flush, behind a journal
// of its old bytes (save_journal.h): its identity and mode survive the save,
// a failed write is undone from the journal, and a crash mid-save is undone
// at the next start. A document that does not exist yet, and every
// `write_file`, goes through a temporary file beside the target that is
// renamed over it (atomic_write.h).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "documents/save_journal.h"
#include "documents/text_encoding.h"

namespace vorlane {

// The moments of an in-place save, in order, that a test may stop at.
enum class SaveStage {
  // The journal holds its header and the old bytes, unflushed and under
  // its unfinished name; the document is untouched.
  kJournalWritten,
  // The journal is flushed and committed; the document is untouched.
  kJournalCommitted,
  // About half of the new bytes are written over the document.
  kRewriteHalfway,
  // The document holds the new bytes, flushed; the journal is still there.
  kRewritten,
};

// Test seam: failures a test cannot provoke with a real fault, and a call
// at each stage (where a test kills its process). Normal saves pass none.
struct SaveTestHooks {
  // Replaces the outcome of the in-place rewrite, after the real write
  // (empty: no fault).
  std::string rewrite_error;
  // Replaces the outcome of the restore from the journal (empty: no fault).
  std::string restore_error;
  std::function<void(SaveStage)> at_stage;
};

// Test seam for saves that arrive through the dispatcher: `hooks` (which
// must outlive every save until it is installed again, nullptr taken back)
// apply to every save called without hooks of its own. Only tests install
// any; the program never does.
void install_save_test_hooks(const SaveTestHooks* hooks);
const SaveTestHooks* installed_save_test_hooks();

// The error of a save into one of the kernel's own file systems (/proc,
// /sys and their kin), which hold no documents.
inline constexpr const char* kSystemFileSystem = "system_file_system";

// What a document must hold for a save over it to go ahead.
struct ExpectedText {
  // Exactly this text, decoded by the file's own encoding and mark.
  std::optional<std::string> content;
  // Or a text whose content_hash() of its UTF-8 is this (the page names a
  // text the program read or wrote before instead of sending it again).
  std::optional<std::string> hash;
};

// Saves `content` to `path` in `encoding`.
//  - A path on one of the kernel's own file systems (the folder it would
//    be in, or the file a link leads to) fails first with
//    kSystemFileSystem and nothing is touched.
//  - The text is encoded first; "text_encoding_invalid" or
//    "text_encoding_unrepresentable" leave the file untouched.
//  - A missing file: with `expected_content` "file_not_found"; without it
//    the bytes are written atomically (missing folders created).
//  - Only a regular file is saved in place: a device, FIFO or other
//    special file fails with "not_a_regular_file" and is not touched.
//  - The file is locked (file_lock.h) before the check below and until the
//    final flush: a second save of the same file in this process waits for
//    the first to end (and then, with its own expected content, answers
//    "file_changed"). A lock another program holds (a POSIX record lock, or
//    another instance's save) is waited for a few seconds, retrying; past
//    that the save answers "file_in_use" and nothing is touched.
//  - Saves run off the window's thread (an asynchronous command), so none
//    of these waits, nor the writing of a large document, holds it up.
//  - Another program's write is never overwritten unseen: the save holds a
//    write lease where it can (write_lease.h), so another program's open
//    waits until the save has ended and its write follows ours. Where it
//    cannot (the file open elsewhere, owned by another user, on a network
//    file system), a write since the check is found before the first byte
//    changes ("file_changed", nothing touched), and one during the rewrite
//    by reading the document back: "file_changed: " + the quoted path of a
//    copy of the document as it then is, kept beside the journal, the
//    document left alone. The one write this cannot see is one that lands
//    between that last look and our own write over the same bytes. A
//    document whose path names another file by the end (replaced by a
//    rename) also answers "file_changed".
//  - With `expected.content` the file's current text, decoded by its own
//    encoding and mark, must equal it, else "file_changed"; with
//    `expected.hash` (and no content) the hash of that text must equal it.
//    Either one counts as expected content for a missing file.
//  - The old bytes go into a save journal in `journal_folders`, flushed and
//    committed (a journal that cannot be written fails with
//    "save_journal_unwritable: " + the quoted folder + ": " + the reason,
//    the document untouched); then the file is rewritten, truncated and flushed in place
//    and the journal deleted. If the rewrite fails the journal is copied
//    back: the error is the write failure's text, plus
//    "; rollback failed: " + the restore failure + "; original backup: " +
//    the quoted journal path when the restore fails too (the journal is
//    then kept, and the next start restores from it).
// The reply is the saved file's identity, read by opening `path` again;
// std::nullopt when it cannot be read (the save still succeeded).
// `text_hash`, when given, receives content_hash() of `content` (after a
// success; for the version the page names the saved text by): for a text
// saved as its own bytes the journal's hash of them, made beside the save,
// so a long text is not hashed twice.
Result<std::optional<std::string>> save_text_file(const std::string& path, std::string content,
                                                  const TextEncoding& encoding,
                                                  const ExpectedText& expected,
                                                  const SaveJournalFolders& journal_folders,
                                                  const SaveTestHooks* hooks = nullptr,
                                                  std::string* text_hash = nullptr);

// The same with the expected text itself, or none.
inline Result<std::optional<std::string>> save_text_file(
    const std::string& path, std::string content, const TextEncoding& encoding,
    const std::optional<std::string>& expected_content, const SaveJournalFolders& journal_folders,
    const SaveTestHooks* hooks = nullptr) {
  return save_text_file(path, std::move(content), encoding,
                        ExpectedText{expected_content, std::nullopt}, journal_folders, hooks);
}

// Creates the new file `path` (and the folders above it) with `data`,
// flushed to disk. An existing path (a dangling link included) gives
// "file_exists" and is left alone; a failed write removes the new file.
Status write_new_binary_file(const std::string& path, std::string_view data);

// `text` quoted the way error texts show paths: in double quotes, with
// backslashes and double quotes escaped by a backslash (and U+FFFD for
// bytes that are not UTF-8, so the error stays valid JSON text).
std::string quoted_path(std::string_view text);

}  // namespace vorlane
