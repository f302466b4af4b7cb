// The settings file, "settings.json" in the configuration folder: one JSON
// value the page owns, stored pretty-printed with sorted keys and one final
// line feed.
#pragma once

#include "base/json.h"
#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::settings {

// The stored value; an empty object when the file cannot be found. Errors:
// the operating system's text of a failed read, or "设置文件格式错误: "
// followed by the reader's message for a file that is not exactly one JSON
// value (empty, a byte-order mark, trailing text, nesting past 128 levels).
Result<Json> load_settings(const AppPaths& paths);

// Writes `settings` atomically, creating the configuration folder when it
// is missing. An existing file that does not parse is first kept beside it
// as "settings.json.broken" (replacing an older one), so that a hand edit
// with a typo is not lost when the page, having fallen back to its
// defaults, saves them. Errors: the operating system's text of a failed
// folder creation or rename, or the atomic write's error.
Status save_settings(const AppPaths& paths, const Json& settings);

}  // namespace vorlane::settings
