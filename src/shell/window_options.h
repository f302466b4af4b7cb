// How a window of the program is built.
#pragma once

#include <optional>
#include <string>

typedef struct _WebKitSettings WebKitSettings;

namespace vorlane::shell {

struct WindowOptions {
  // Registry key and capability label: "main", "visual-preview-N", ...
  std::string label;
  // The page inside vorlane://localhost/, e.g. "index.html" or
  // "index.html?visual-preview=1".
  std::string page;
  std::string title;
  // Inner size and minimum inner size, logical pixels.
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  // Without the native frame the page draws its own title bar; the shell
  // then makes the window resizable from a thin band along its edges.
  bool decorated = true;
  bool centered = true;
  // A dark web view background and window frame from the first paint, for
  // a page that will draw itself dark.
  bool dark = false;
  // One more address prefix the window's main frame may navigate to besides
  // vorlane:// (the export window's own temporary page).
  std::optional<std::string> extra_navigation_prefix;
  // The web view's settings, or nullptr for the program's shared ones.
  // Borrowed: the view takes its own reference.
  WebKitSettings* web_settings = nullptr;
};

}  // namespace vorlane::shell
