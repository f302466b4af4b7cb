#include "settings/autostart.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "settings/default_app.h"

namespace vorlane::settings {
namespace {

std::string trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return std::string(text);
}

}  // namespace

std::string autostart_entry_path(const std::string& config_home) {
  return join_path(join_path(config_home, "autostart"), kDesktopEntryId);
}

std::string autostart_entry_text(const std::string& executable) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Vorlane\n"
         "Comment=Edit Markdown documents\n"
         "Exec=" +
         desktop_exec_argument(executable) +
         "\n"
         "Icon=com.vorlane.desktop\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

Status enable_autostart(const std::string& config_home, const std::string& executable) {
  // A line break would end the Exec line early and change its meaning.
  if (executable.find_first_of("\n\r") != std::string::npos)
    return make_error("the program's path contains a line break");
  const std::string path = autostart_entry_path(config_home);
  std::error_code error;
  std::filesystem::create_directories(join_path(config_home, "autostart"), error);
  if (error) return make_error(os_error_text(error));
  return write_file_atomically(path, autostart_entry_text(executable), 0644);
}

Status disable_autostart(const std::string& config_home) {
  const std::string path = autostart_entry_path(config_home);
  if (std::remove(path.c_str()) != 0 && errno != ENOENT) return make_error(last_os_error_text());
  return ok_status();
}

Result<bool> autostart_enabled(const std::string& config_home) {
  const std::string path = autostart_entry_path(config_home);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (errno == ENOENT || !std::filesystem::exists(path)) return false;
    return make_error(last_os_error_text());
  }
  bool in_entry_group = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string text = trim(line);
    if (text.empty() || text[0] == '#') continue;
    if (text[0] == '[') {
      in_entry_group = text == "[Desktop Entry]";
      continue;
    }
    if (!in_entry_group) continue;
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trim(std::string_view(text).substr(0, equals));
    const std::string value = trim(std::string_view(text).substr(equals + 1));
    if (key == "Hidden" && value == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && value == "false") return false;
  }
  if (in.bad()) return make_error("the autostart entry " + path + " cannot be read");
  return true;
}

}  // namespace vorlane::settings
