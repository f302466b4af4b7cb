// Keeps the pages' prefers-color-scheme in step with the desktop's dark
// preference.
//
// WebKitGTK (GTK 3) derives prefers-color-scheme from GTK's
// gtk-application-prefer-dark-theme setting, so that setting is what
// follows the desktop: the XDG desktop portal's
// org.freedesktop.appearance color-scheme when a portal runs (read when it
// is or comes up, then followed through its SettingChanged signal), else
// GTK's own value as configured.
#pragma once

#include <gio/gio.h>

#include <optional>

#include "shell/gobject_ptr.h"

namespace vorlane::shell {

class ColorSchemeFollower {
 public:
  // Starts asking the portal (asynchronously: nothing waits for it).
  ColorSchemeFollower();
  ~ColorSchemeFollower();
  ColorSchemeFollower(const ColorSchemeFollower&) = delete;
  ColorSchemeFollower& operator=(const ColorSchemeFollower&) = delete;

  // The portal's value: 1 prefers dark, 2 prefers light, 0 no preference
  // (GTK's configured value then holds).
  void apply(guint32 color_scheme);

 private:
  static void on_bus(GObject*, GAsyncResult* result, gpointer self);
  static void on_portal_appeared(GDBusConnection* bus, const char*, const char*, gpointer self);
  static void on_read(GObject*, GAsyncResult* result, gpointer self);
  static void on_setting_changed(GDBusConnection*, const char*, const char*, const char*,
                                 const char*, GVariant* parameters, gpointer self);

  GObjectPtr<GCancellable> cancellable_;
  GObjectPtr<GDBusConnection> bus_;
  guint subscription_ = 0;
  guint name_watch_ = 0;
  // GTK's value before the portal changed anything.
  std::optional<bool> configured_prefer_dark_;
};

}  // namespace vorlane::shell
