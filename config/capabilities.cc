#include "config/capabilities.h"

#include <algorithm>
#include <array>
#include <utility>

#include "base/plugin_command.h"

namespace vorlane::config {
namespace {

struct Grant {
  std::string_view ns;
  std::string_view commands;  // space-separated
};

// The main window's capability, by namespace.
constexpr std::array kMainGrants = {
    Grant{"app",
          "bundle_type identifier name register_listener remove_listener "
          "shell_version supports_multiple_windows version"},
    Grant{"autostart", "disable enable is_enabled"},
    Grant{"clipboard-manager", "read_image read_text write_image write_text"},
    Grant{"dialog", "message open save"},
    Grant{"event", "emit emit_to listen unlisten"},
    Grant{"image", "from_bytes from_path new rgba size"},
    Grant{"menu",
          "append create_default get insert is_checked is_enabled items new popup prepend "
          "remove remove_at set_accelerator set_as_app_menu set_as_help_menu_for_nsapp "
          "set_as_window_menu set_as_windows_menu_for_nsapp set_checked set_enabled set_icon "
          "set_text text"},
    Grant{"opener", "open_url reveal_item_in_dir"},
    Grant{"os", "arch exe_extension family locale os_type platform version"},
    Grant{"path", "basename dirname extname is_absolute join normalize resolve resolve_directory"},
    Grant{"process", "restart"},
    Grant{"resources", "close"},
    Grant{"tray",
          "get_by_id new remove_by_id set_icon set_icon_as_template set_icon_with_as_template "
          "set_menu set_show_menu_on_left_click set_temp_dir_path set_title set_tooltip "
          "set_visible"},
    Grant{"updater", "check download download_and_install install schedule_checks"},
    Grant{"webview", "get_all_webviews internal_toggle_devtools webview_position webview_size"},
    Grant{"window",
          "activity_name available_monitors close current_monitor cursor_position destroy "
          "get_all_windows inner_position inner_size internal_toggle_maximize "
          "is_always_on_top is_closable is_decorated is_enabled is_focused is_fullscreen "
          "is_maximizable is_maximized is_minimizable is_minimized is_resizable is_visible "
          "minimize monitor_from_point outer_position outer_size primary_monitor "
          "scale_factor scene_identifier set_fullscreen set_title start_dragging theme title "
          "toggle_maximize"},
};

constexpr std::array kViewerGrants = {
    Grant{"window", "close is_fullscreen set_fullscreen"},
};

bool list_contains(std::string_view list, std::string_view word) {
  std::size_t pos = 0;
  while (pos <= list.size()) {
    std::size_t end = list.find(' ', pos);
    if (end == std::string_view::npos) end = list.size();
    if (list.substr(pos, end - pos) == word) return true;
    pos = end + 1;
  }
  return false;
}

template <std::size_t N>
bool granted(const std::array<Grant, N>& grants, std::string_view ns, std::string_view name) {
  return std::any_of(grants.begin(), grants.end(), [&](const Grant& grant) {
    return grant.ns == ns && list_contains(grant.commands, name);
  });
}

}  // namespace

bool is_viewer_label(std::string_view window_label) {
  constexpr std::string_view kPrefix = "visual-preview-";
  return window_label.substr(0, kPrefix.size()) == kPrefix;
}

bool program_command_allowed(std::string_view window_label, std::string_view command) {
  if (window_label == "main") return true;
  if (is_viewer_label(window_label)) return command == "get_visual_preview";
  return false;
}

bool plugin_command_allowed(std::string_view window_label, std::string_view command) {
  const auto name = split_plugin_command(command);
  if (!name) return false;
  if (window_label == "main") return granted(kMainGrants, name->ns, name->command);
  if (is_viewer_label(window_label)) return granted(kViewerGrants, name->ns, name->command);
  return false;
}

std::string command_refused(std::string_view command, std::string_view window_label) {
  return std::string(command) + " not allowed on window \"" + std::string(window_label) + "\"";
}

}  // namespace vorlane::config
