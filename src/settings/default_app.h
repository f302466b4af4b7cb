// Making Vorlane the desktop's default application for Markdown files.
//
// The desktop entry "com.vorlane.desktop.desktop" is installed into the
// user's applications folder ($XDG_DATA_HOME/applications) when it is not
// there yet, launching the running executable with the file as its
// argument; then GIO records it as the default for text/markdown in the
// user's mimeapps.list.
#pragma once

#include <string>

#include "base/result.h"

namespace vorlane::settings {

inline constexpr const char* kDesktopEntryId = "com.vorlane.desktop.desktop";

// The Exec key's program argument for `path`: quoted, with the characters
// that are special inside quotes escaped, then the key's own escapes
// (backslash, percent) applied.
std::string desktop_exec_argument(const std::string& path);

// The desktop entry that starts `executable` on one file.
std::string desktop_entry_text(const std::string& executable);

// Installs the entry if missing and makes it the default for text/markdown;
// replies "configured". Errors: the operating system's text (executable
// path, folder, write) or GIO's message.
Result<std::string> configure_markdown_default_app();

}  // namespace vorlane::settings
