// The test hook that stands in for native dialogs in automation runs.
//
// With VORLANE_AUTOMATION=1 and VORLANE_DIALOG_QUEUE=FILE in the
// environment, each file or message dialog the page asks for is not shown:
// its answer is the next line of FILE (one JSON value per line, read in
// order; blank lines are skipped; the file is read again at every dialog,
// so a test may append answers while the program runs), and the dialog is
// recorded as one JSON line {"kind": ..., "options": ...} appended to
// FILE.log. docs/testing.md describes the hook.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vorlane::shell {

class DialogQueue {
 public:
  explicit DialogQueue(std::string path) : path_(std::move(path)) {}

  // Records the dialog (`kind` "open", "save" or "message", with the
  // options the page passed) and takes the next answer. Errors: "dialog
  // queue is empty" when no unread line is left, "dialog queue line N is
  // not JSON: ..." for a line that does not parse (it is consumed).
  Result<Json> next(std::string_view kind, const Json& options);

 private:
  std::string path_;
  std::size_t consumed_ = 0;
};

}  // namespace vorlane::shell
