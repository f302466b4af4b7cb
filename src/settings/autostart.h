// Start at login: the XDG autostart entry
// "$XDG_CONFIG_HOME/autostart/com.vorlane.desktop.desktop", which desktop
// sessions run when the user logs in.
//
// The entry starts the executable with no file argument. It counts as
// enabled while it exists, unless it says "Hidden=true" or
// "X-GNOME-Autostart-enabled=false" (how desktops switch an entry off
// without deleting it).
#pragma once

#include <string>

#include "base/result.h"

namespace vorlane::settings {

// `config_home` + "/autostart/com.vorlane.desktop.desktop".
std::string autostart_entry_path(const std::string& config_home);

// The entry text for `executable`, quoted as the default-app entry quotes
// it.
std::string autostart_entry_text(const std::string& executable);

// Writes the entry in one step (atomic replacement), creating the
// autostart folder when missing. Errors: a path with a line break, the
// file system's text.
Status enable_autostart(const std::string& config_home, const std::string& executable);

// Removes the entry; a missing entry is not an error.
Status disable_autostart(const std::string& config_home);

// Whether the entry exists and is not switched off. Errors: the file
// system's text of a failed read other than a missing file.
Result<bool> autostart_enabled(const std::string& config_home);

}  // namespace vorlane::settings
