// plugin:clipboard-manager|read_image — the desktop clipboard's image.
//
// WebKitGTK hands a copied image to neither the page's paste event nor its
// clipboard items, so a paste without text asks the shell. The reply is
// {mimeType, base64} with the bytes of the chosen target
// (clipboard_image_target), or null when the clipboard offers no image or
// its owner sends no data.
#pragma once

#include "shell/plugins/plugin.h"

namespace vorlane::shell {

void clipboard_read_image(PluginCall& call);

}  // namespace vorlane::shell
