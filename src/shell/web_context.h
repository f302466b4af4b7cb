// The web context shared by every window: its processes, the two schemes
// and the website data (local storage and the like) kept across runs.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"
#include "shell/schemes.h"
#include "shell/shell_config.h"

namespace vorlane::shell {

// Creates the context with website data under
// $XDG_DATA_HOME/com.vorlane.desktop (cache under $XDG_CACHE_HOME), the
// vorlane:// and asset:// schemes, and automation allowed when
// `allow_automation`; the page scheme's clipboard image posts go to
// `post_handler`. `config` must outlive the context.
GObjectPtr<WebKitWebContext> create_web_context(ShellConfig& config, bool allow_automation,
                                                PagePostHandler post_handler);

// True when the machine offers a GPU render node (/dev/dri/renderD*).
bool gpu_render_node_present();

// The settings every web view of the program uses. Without a GPU the pages
// are drawn without accelerated compositing: on a software GL stack it only
// adds start-up work (loading and compiling the rasterizer) and per-frame
// copies, and none of our pages needs 3D. `developer_extras` turns on the
// inspector (measurement runs only: it lets the page be inspected).
GObjectPtr<WebKitSettings> create_web_settings(bool gpu_present, bool developer_extras = false);

// The settings of the PDF export window, whose page is a document to print
// and calls no command: the shared settings, but no script written in the
// page runs (script elements, event attributes, javascript: links), no
// script may reach the clipboard, and backgrounds are printed (a dark theme
// is a dark PDF). The page's own policy and the window's empty capability
// list stay as further walls.
GObjectPtr<WebKitSettings> create_export_web_settings(bool gpu_present);

}  // namespace vorlane::shell
