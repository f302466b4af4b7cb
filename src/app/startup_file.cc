#include "app/startup_file.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

namespace vorlane {
namespace {

bool ends_with(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

std::string ascii_lower(std::string_view text) {
  std::string copy(text);
  std::transform(copy.begin(), copy.end(), copy.begin(),
                 [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c; });
  return copy;
}

}  // namespace

std::optional<std::string> detect_startup_file(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.empty()) continue;
    const std::string lower = ascii_lower(argument);
    if (ends_with(lower, ".md") || ends_with(lower, ".markdown") || ends_with(lower, ".txt"))
      return argument;
  }
  return std::nullopt;
}

std::string absolute_against(const std::string& path, const std::string& working_directory) {
  if (path.empty()) return path;
  std::filesystem::path absolute(path);
  if (absolute.is_relative()) {
    if (working_directory.empty()) return path;
    absolute = std::filesystem::path(working_directory) / absolute;
  }
  // "../a.md" from a second launch must name the file the way an open tab
  // does, or the running window would open it again instead of showing it.
  // The working directory comes from getcwd, free of symbolic links, so
  // folding ".." by the text alone names the file the kernel would open
  // unless the argument itself walks out of a linked folder.
  return absolute.lexically_normal().string();
}

std::optional<std::string> startup_file_of_launch(const std::vector<std::string>& arguments,
                                                  const std::string& working_directory) {
  auto path = detect_startup_file(arguments);
  if (path) *path = absolute_against(*path, working_directory);
  return path;
}

void hand_over_open_file(AppState& state, ShellHost& shell, const std::string& path) {
  shell.raise_main_window();
  bool send_now = false;
  {
    std::lock_guard lock(state.startup_file.mutex);
    if (state.startup_file.value.frontend_ready) {
      send_now = true;
    } else {
      state.startup_file.value.pending_path = path;
    }
  }
  if (send_now) shell.emit("open-file", Json(path));
}

void on_second_instance(AppState& state, ShellHost& shell,
                        const std::vector<std::string>& arguments,
                        const std::string& working_directory) {
  auto path = startup_file_of_launch(arguments, working_directory);
  if (!path) {
    shell.raise_main_window();
    return;
  }
  hand_over_open_file(state, shell, *path);
}

std::optional<std::string> take_startup_file(AppState& state) {
  std::lock_guard lock(state.startup_file.mutex);
  state.startup_file.value.frontend_ready = true;
  auto path = std::move(state.startup_file.value.pending_path);
  state.startup_file.value.pending_path.reset();
  return path;
}

}  // namespace vorlane
