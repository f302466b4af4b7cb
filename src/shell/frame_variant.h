// The theme variant of a native window frame, kept apart because X11's
// headers define names (Status, None, ...) that clash with the program's.
#pragma once

#include <gtk/gtk.h>

namespace vorlane::shell {

// Asks the window manager for the dark variant of `window`'s frame, now
// and whenever GTK would write its own; nothing happens on displays other
// than X11.
void request_dark_frame(GtkWindow* window);

}  // namespace vorlane::shell
