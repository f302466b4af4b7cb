// Which commands each window's page may call.
//
// The program's own commands are open to the main window only; a viewer
// window ("visual-preview-N") may ask for its own data and nothing else, and
// an export window ("pdf-export-N") may call nothing. Platform commands
// ("plugin:NAMESPACE|COMMAND") follow the two capability lists: the main
// window's, and the viewer windows' (close and full screen).
#pragma once

#include <string>
#include <string_view>

namespace vorlane::config {

bool program_command_allowed(std::string_view window_label, std::string_view command);

bool plugin_command_allowed(std::string_view window_label, std::string_view command);

// The refusal text for a command the window may not call.
std::string command_refused(std::string_view command, std::string_view window_label);

// True for "visual-preview-" followed by anything (the capability's glob).
bool is_viewer_label(std::string_view window_label);

}  // namespace vorlane::config
