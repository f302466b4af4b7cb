// Reading the image on a GTK clipboard, for plugin:clipboard-manager|read_image.
//
// WebKitGTK hands a copied image to neither the page's paste event nor its
// clipboard items, so a paste without text asks the shell. Kept apart from
// the plugin's call plumbing so that it runs (and is tested) on a bare GTK
// clipboard.
#pragma once

#include <gtk/gtk.h>

#include <functional>

#include "base/json.h"

namespace vorlane::shell {

// Asks `clipboard` for its targets, picks one with clipboard_image_target
// and reads it; `answer` then gets {mimeType, base64} with the target's
// name and bytes, or null when no image is offered or the owner sends no
// data. Asynchronous: the owner may be another program; `answer` runs once,
// on the GTK main loop.
void read_clipboard_image(GtkClipboard* clipboard, std::function<void(Json)> answer);

}  // namespace vorlane::shell
