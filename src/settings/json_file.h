// The JSON text of the program's own files in the configuration folder:
// "settings.json" and "session-v1.json".
//
// Reading is strict: exactly one JSON value with only whitespace around it,
// no byte-order mark, at most 128 levels of nesting. Writing sorts the keys
// of every object by their UTF-8 bytes, so equal values always give equal
// files whatever order the page sent the keys in.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "core/shell_host.h"

namespace vorlane::settings {

inline constexpr int kMaxNesting = 128;

// Parses `bytes` as one JSON value. The error is the reader's message,
// "parse error at line L, column C: ..." (with the position of the fault).
Result<Json> parse_json_text(std::string_view bytes);

// Compact text (`pretty` false) or two-space indented text (`pretty` true),
// keys sorted at every level, no final line feed. The error is the
// writer's message (a string that is not UTF-8).
Result<std::string> sorted_json_text(const Json& value, bool pretty);

// The files' paths inside the configuration folder; an error when the
// shell could not name that folder.
Result<std::string> settings_file_path(const AppPaths& paths);
Result<std::string> session_file_path(const AppPaths& paths);

// The whole content of `path`; std::nullopt when its metadata cannot be
// read (in particular when it does not exist). A failed read is the
// operating system's text; a device, FIFO or socket is "not_a_regular_file"
// and a file over kMaxDocumentBytes "file_too_large", both without reading.
Result<std::optional<std::string>> read_existing_file(const std::string& path);

}  // namespace vorlane::settings
