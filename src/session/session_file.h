// The session file, "session-v1.json" beside the settings file: the page's
// snapshot of its open documents, unsaved text included, stored as compact
// JSON with sorted keys. The back end never looks inside the value.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::session {

// The stored value; null when there is no file (the same as a stored
// null). Errors: the operating system's text of a failed read, or
// "会话备份格式错误: " followed by the reader's message.
Result<Json> load_session(const AppPaths& paths);

// Writes `snapshot` atomically with mode 0600, since it may hold text the
// user never saved; missing folders are created. Errors: those of the
// atomic write.
Status save_session(const AppPaths& paths, const Json& snapshot);

}  // namespace vorlane::session
