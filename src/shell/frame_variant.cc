#include "shell/frame_variant.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace vorlane::shell {
namespace {

void set_dark_variant(GtkWidget* widget, gpointer) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* gdk_window = gtk_widget_get_window(widget);
  // The window manager reads _GTK_THEME_VARIANT from the X window.
  static char kDark[] = "dark";
  if (gdk_window != nullptr && GDK_IS_X11_WINDOW(gdk_window))
    gdk_x11_window_set_theme_variant(gdk_window, kDark);
#else
  (void)widget;
#endif
}

}  // namespace

void request_dark_frame(GtkWindow* window) {
  GtkWidget* widget = GTK_WIDGET(window);
  // GTK writes the application-wide variant again when the window is
  // realized and whenever its style changes: set ours after each.
  g_signal_connect_after(widget, "realize", G_CALLBACK(&set_dark_variant), nullptr);
  g_signal_connect_after(widget, "map", G_CALLBACK(&set_dark_variant), nullptr);
  g_signal_connect_after(widget, "style-updated", G_CALLBACK(&set_dark_variant), nullptr);
  if (gtk_widget_get_realized(widget)) set_dark_variant(widget, nullptr);
}

}  // namespace vorlane::shell
