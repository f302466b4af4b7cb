// The file a launch asks the program to open, and the hand-over of a second
// launch's file to the running instance.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/shell_host.h"

namespace vorlane {

// The first argument after the program path whose name ends in ".md",
// ".markdown" or ".txt" (ASCII letters compared without case), returned as
// written; none when no argument qualifies. Pure: the path is neither
// checked nor normalised.
std::optional<std::string> detect_startup_file(const std::vector<std::string>& arguments);

// `path` made absolute against `working_directory`, with "." and ".."
// folded away and repeated slashes joined ("/w/sub/../a.md" is "/w/a.md").
// A relative path with an empty working directory is returned unchanged.
std::string absolute_against(const std::string& path, const std::string& working_directory);

// detect_startup_file over a launch's arguments, made absolute against that
// launch's working directory.
std::optional<std::string> startup_file_of_launch(const std::vector<std::string>& arguments,
                                                  const std::string& working_directory);

// Keeps `path` for the page's first get_startup_file, or, once the page has
// asked, sends it as the "open-file" event. Raises the main window first.
void hand_over_open_file(AppState& state, ShellHost& shell, const std::string& path);

// A second launch's hand-over: its arguments (element 0 the program path)
// and working directory. Without a qualifying file only raises the window.
void on_second_instance(AppState& state, ShellHost& shell,
                        const std::vector<std::string>& arguments,
                        const std::string& working_directory);

// Marks the page ready and takes the pending path (none on later calls).
std::optional<std::string> take_startup_file(AppState& state);

}  // namespace vorlane
