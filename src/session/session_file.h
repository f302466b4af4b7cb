// The session file, "session-v1.json" beside the settings file: the page's
// snapshot of its open documents, unsaved text included, stored as compact
// JSON with sorted keys. The back end never looks inside the value.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::session {

// The stored value; null when there is no file (the same as a stored
// null). Errors: the operating system's text of a failed read, or
// "会话备份格式错误: " followed by the reader's message.
Result<Json> load_session(const AppPaths& paths);

// One text of a snapshot the page did not send: `field` ("content" or
// "diskContent") of entry `tab` is, with `same_as` empty, unchanged since
// the backup last written and taken from entry `stored_tab` of the stored
// file; with `same_as` set, equal to that field of the same entry (a
// document without unsaved changes holds its text twice).
//
// A text taken from the stored file may come with `edit`: the stored text
// with UTF-16 units [from, to) replaced by `insert` (typing changes one
// place of a large draft; only that place travels).
//
// With `file_stamp` set, the text is the document's own file as the page
// read it: the file at the entry's `path`, while its stamp is still
// `file_stamp` (documents/file_stamp.h), decoded like any document. A
// document just opened is backed up without its text crossing the bridge.
struct TextEdit {
  std::size_t from = 0;
  std::size_t to = 0;
  std::string insert;
};

struct ReusedText {
  std::size_t tab = 0;
  std::string field;
  std::size_t stored_tab = 0;
  std::string same_as;
  std::optional<TextEdit> edit;
  std::string file_stamp;
};

// Reads the document at `path` when its stamp is `stamp`: its text, or
// nullopt when the file cannot be read or its stamp differs before or after
// the read.
using DocumentReader =
    std::function<std::optional<std::string>(const std::string& path, const std::string& stamp)>;

// `text` (UTF-8) with the UTF-16 units [edit.from, edit.to) replaced by
// edit.insert; nullopt when a bound lies beyond the end, inside a
// character's surrogate pair, or from > to.
std::optional<std::string> apply_text_edit(const std::string& text, const TextEdit& edit);

// Fills the texts `reused` names into `snapshot`: first those from the
// stored file (read only when one is named), then those of documents' own
// files (through `read_document`; only an entry whose `lineEnding` is "lf"
// holds its file's text unchanged), then those copied within an entry. The
// error kReusedTextMissing when the file, the stored entry or its text is
// not there, a document's file no longer holds the text, or the snapshot
// has no such entry or text (the page then sends the full text); the read's
// own errors as load_session gives them.
Status fill_reused_texts(const AppPaths& paths, Json& snapshot,
                         const std::vector<ReusedText>& reused,
                         const DocumentReader& read_document = {});

// The answer when a text to reuse is not in the stored file.
inline constexpr std::string_view kReusedTextMissing =
    "the stored session backup does not hold the text to reuse";

// Writes `snapshot` atomically with mode 0600, since it may hold text the
// user never saved; missing folders are created. Errors: those of the
// atomic write.
Status save_session(const AppPaths& paths, const Json& snapshot);

}  // namespace vorlane::session
