#include "shell/file_drop.h"

#include "base/json.h"
#include "shell/app_window.h"
#include "shell/logic/dropped_uris.h"

namespace vorlane::shell {
namespace {

constexpr const char* kUriList = "text/uri-list";

GdkAtom uri_list_atom() { return gdk_atom_intern_static_string(kUriList); }

Json position_json(GtkWidget* widget, int x, int y) {
  // Physical pixels, as the window's size events are.
  const int scale = gtk_widget_get_scale_factor(widget);
  Json position = Json::object();
  position["x"] = x * scale;
  position["y"] = y * scale;
  return position;
}

// Where the pointer is in the web view. The coordinates GTK passes with a
// drag from another client are taken from its idea of where the toplevel
// lies, which can be stale after the window manager placed the window; the
// pointer's position asked of the X server is not.
void pointer_in_widget(GtkWidget* widget, GdkDragContext* context, int& x, int& y) {
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkDevice* device = gdk_drag_context_get_device(context);
  if (window == nullptr || device == nullptr) return;
  int px = 0;
  int py = 0;
  gdk_window_get_device_position(window, device, &px, &py, nullptr);
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  // A widget without its own GdkWindow is placed inside its parent's.
  if (!gtk_widget_get_has_window(widget)) {
    px -= allocation.x;
    py -= allocation.y;
  }
  x = px;
  y = py;
}

std::vector<std::string> uris_of(GtkSelectionData* data) {
  std::vector<std::string> uris;
  gchar** list = gtk_selection_data_get_uris(data);
  if (list == nullptr) return uris;
  for (gchar** uri = list; *uri != nullptr; ++uri) uris.emplace_back(*uri);
  g_strfreev(list);
  return uris;
}

}  // namespace

FileDrop::FileDrop(AppWindow& window) : window_(window) {
  gpointer view = window_.web_view();
  connections_.push_back(connect_signal(view, "drag-motion", &FileDrop::on_drag_motion, this));
  connections_.push_back(connect_signal(view, "drag-leave", &FileDrop::on_drag_leave, this));
  connections_.push_back(connect_signal(view, "drag-drop", &FileDrop::on_drag_drop, this));
  connections_.push_back(
      connect_signal(view, "drag-data-received", &FileDrop::on_drag_data_received, this));
}

FileDrop::~FileDrop() {
  connections_.clear();
  cancel_pending_leave();
}

bool FileDrop::is_outside_file_drag(GdkDragContext* context) {
  if (gtk_drag_get_source_widget(context) != nullptr) return false;
  for (GList* target = gdk_drag_context_list_targets(context); target != nullptr;
       target = target->next) {
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list_atom()) return true;
  }
  return false;
}

void FileDrop::emit_position_event(const char* event, int x, int y,
                                   const std::vector<std::string>* paths) {
  if (!window_.listens(event)) return;
  Json payload = Json::object();
  if (paths != nullptr) payload["paths"] = *paths;
  payload["position"] = position_json(GTK_WIDGET(window_.web_view()), x, y);
  window_.emit(event, payload);
}

void FileDrop::cancel_pending_leave() {
  if (leave_source_ != 0) g_source_remove(leave_source_);
  leave_source_ = 0;
}

void FileDrop::reset() {
  active_ = false;
  enter_sent_ = false;
  dropping_ = false;
}

gboolean FileDrop::on_drag_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                  guint time, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (!is_outside_file_drag(context)) return FALSE;  // WebKit's drag
  self->cancel_pending_leave();
  pointer_in_widget(widget, context, x, y);
  self->x_ = x;
  self->y_ = y;
  if (!self->active_) {
    // The enter event carries the paths: ask for them once per drag.
    self->active_ = true;
    self->enter_sent_ = false;
    gtk_drag_get_data(widget, context, uri_list_atom(), time);
  } else if (self->enter_sent_) {
    self->emit_position_event("window:drag-over", x, y, nullptr);
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  return TRUE;
}

void FileDrop::on_drag_leave(GtkWidget* widget, GdkDragContext* context, guint, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (!self->active_ || !is_outside_file_drag(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-leave");
  self->cancel_pending_leave();
  self->leave_source_ = g_idle_add(&FileDrop::on_idle_leave, self);
}

gboolean FileDrop::on_idle_leave(gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  self->leave_source_ = 0;
  if (self->dropping_) return G_SOURCE_REMOVE;
  const bool entered = self->enter_sent_;
  self->reset();
  if (entered && self->window_.listens("window:drag-leave"))
    self->window_.emit("window:drag-leave", Json(nullptr));
  return G_SOURCE_REMOVE;
}

gboolean FileDrop::on_drag_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y,
                                guint time, gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (!is_outside_file_drag(context)) return FALSE;
  self->cancel_pending_leave();
  self->active_ = true;
  self->dropping_ = true;
  pointer_in_widget(widget, context, x, y);
  self->x_ = x;
  self->y_ = y;
  gtk_drag_get_data(widget, context, uri_list_atom(), time);
  return TRUE;
}

void FileDrop::on_drag_data_received(GtkWidget* widget, GdkDragContext* context, gint, gint,
                                     GtkSelectionData* selection, guint, guint time,
                                     gpointer data) {
  auto* self = static_cast<FileDrop*>(data);
  if (!self->active_ || !is_outside_file_drag(context)) return;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  const std::vector<std::string> paths = local_paths_from_uris(uris_of(selection));
  if (self->dropping_) {
    gtk_drag_finish(context, TRUE, FALSE, time);
    self->reset();
    self->emit_position_event("window:drag-drop", self->x_, self->y_, &paths);
    return;
  }
  if (!self->enter_sent_) {
    self->enter_sent_ = true;
    self->emit_position_event("window:drag-enter", self->x_, self->y_, &paths);
  }
}

}  // namespace vorlane::shell
