#include "shell/color_scheme.h"

#include <gtk/gtk.h>

#include <string_view>

namespace vorlane::shell {
namespace {

constexpr const char* kPortalName = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettingsInterface = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

// Older portals wrap the value of Read in a second variant.
std::optional<guint32> unwrap_color_scheme(GVariant* value) {
  GVariant* current = g_variant_ref(value);
  while (g_variant_is_of_type(current, G_VARIANT_TYPE_VARIANT)) {
    GVariant* inner = g_variant_get_variant(current);
    g_variant_unref(current);
    current = inner;
  }
  std::optional<guint32> scheme;
  if (g_variant_is_of_type(current, G_VARIANT_TYPE_UINT32)) scheme = g_variant_get_uint32(current);
  g_variant_unref(current);
  return scheme;
}

}  // namespace

ColorSchemeFollower::ColorSchemeFollower()
    : cancellable_(GObjectPtr<GCancellable>::adopt(g_cancellable_new())) {
  g_bus_get(G_BUS_TYPE_SESSION, cancellable_.get(), &ColorSchemeFollower::on_bus, this);
}

ColorSchemeFollower::~ColorSchemeFollower() {
  g_cancellable_cancel(cancellable_.get());
  if (name_watch_ != 0) g_bus_unwatch_name(name_watch_);
  if (bus_ && subscription_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
}

void ColorSchemeFollower::on_bus(GObject*, GAsyncResult* result, gpointer data) {
  GErrorPtr error;
  GDBusConnection* bus = g_bus_get_finish(result, error.out());
  if (bus == nullptr) return;  // no session bus (or cancelled): GTK's value stays
  auto* self = static_cast<ColorSchemeFollower*>(data);
  self->bus_ = GObjectPtr<GDBusConnection>::adopt(bus);
  self->subscription_ = g_dbus_connection_signal_subscribe(
      bus, kPortalName, kSettingsInterface, "SettingChanged", kPortalPath, kNamespace,
      G_DBUS_SIGNAL_FLAGS_NONE, &ColorSchemeFollower::on_setting_changed, self, nullptr);
  // The portal is read whenever it is (or comes) up, but never started from
  // here: an editor has no business spawning the desktop's portal services
  // (and their file-system mounts) where none run.
  self->name_watch_ = g_bus_watch_name_on_connection(
      bus, kPortalName, G_BUS_NAME_WATCHER_FLAGS_NONE, &ColorSchemeFollower::on_portal_appeared,
      nullptr, self, nullptr);
}

void ColorSchemeFollower::on_portal_appeared(GDBusConnection* bus, const char*, const char*,
                                             gpointer data) {
  auto* self = static_cast<ColorSchemeFollower*>(data);
  g_dbus_connection_call(bus, kPortalName, kPortalPath, kSettingsInterface, "Read",
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, 5000, self->cancellable_.get(),
                         &ColorSchemeFollower::on_read, self);
}

void ColorSchemeFollower::on_read(GObject* source, GAsyncResult* result, gpointer data) {
  GErrorPtr error;
  GVariantPtr reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, error.out()));
  if (!reply) return;  // no portal, or it lacks the key: GTK's value stays
  GVariantPtr value(g_variant_get_child_value(reply.get(), 0));
  if (auto scheme = unwrap_color_scheme(value.get()))
    static_cast<ColorSchemeFollower*>(data)->apply(*scheme);
}

void ColorSchemeFollower::on_setting_changed(GDBusConnection*, const char*, const char*,
                                             const char*, const char*, GVariant* parameters,
                                             gpointer data) {
  const char* ns = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  g_variant_get(parameters, "(&s&sv)", &ns, &key, &value);
  GVariantPtr owned(value);
  if (std::string_view(ns) != kNamespace || std::string_view(key) != kKey) return;
  if (auto scheme = unwrap_color_scheme(value))
    static_cast<ColorSchemeFollower*>(data)->apply(*scheme);
}

void ColorSchemeFollower::apply(guint32 color_scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (settings == nullptr) return;
  gboolean current = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &current, nullptr);
  if (!configured_prefer_dark_) configured_prefer_dark_ = current != FALSE;
  const bool dark = color_scheme == 1 ? true : color_scheme == 2 ? false : *configured_prefer_dark_;
  if ((current != FALSE) != dark)
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark ? TRUE : FALSE, nullptr);
}

}  // namespace vorlane::shell
