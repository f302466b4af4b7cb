// The web context shared by every window: its processes, the two schemes
// and the website data (local storage and the like) kept across runs.
#pragma once

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"
#include "shell/shell_config.h"

namespace vorlane::shell {

// Creates the context with website data under
// $XDG_DATA_HOME/com.vorlane.desktop (cache under $XDG_CACHE_HOME), the
// vorlane:// and asset:// schemes, and automation allowed when
// `allow_automation`. `config` must outlive the context.
GObjectPtr<WebKitWebContext> create_web_context(ShellConfig& config, bool allow_automation);

// True when the machine offers a GPU render node (/dev/dri/renderD*).
bool gpu_render_node_present();

// The settings every web view of the program uses. Without a GPU the pages
// are drawn without accelerated compositing: on a software GL stack it only
// adds start-up work (loading and compiling the rasterizer) and per-frame
// copies, and none of our pages needs 3D.
GObjectPtr<WebKitSettings> create_web_settings(bool gpu_present);

}  // namespace vorlane::shell
