#include "shell/frame_variant.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vorlane::shell {

void request_dark_frame(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  gtk_widget_realize(widget);
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  // The window manager reads _GTK_THEME_VARIANT from the X window.
  static char kDark[] = "dark";
  if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window))
    gdk_x11_window_set_theme_variant(gdk_window, kDark);
#endif
}

}  // namespace vorlane::shell
