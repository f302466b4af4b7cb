// Files dragged onto the main window from another application (a file
// manager). GTK's drag signals on the web view are taken before WebKit's
// handlers for drags that come from outside the program and offer
// "text/uri-list"; the page hears of them as window events, while it
// listens, with positions in physical pixels:
//   "window:drag-enter" {paths, position}, "window:drag-over" {position},
//   "window:drag-leave" null, "window:drag-drop" {paths, position}.
// Drags inside the page (text, an image in the editor) stay WebKit's, so
// the page's own drop handlers see only those.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "shell/gobject_ptr.h"

namespace vorlane::shell {

class AppWindow;

class FileDrop {
 public:
  explicit FileDrop(AppWindow& window);
  ~FileDrop();
  FileDrop(const FileDrop&) = delete;
  FileDrop& operator=(const FileDrop&) = delete;

 private:
  // Whether a drag is one of ours: from another application, offering URIs.
  static bool is_outside_file_drag(GdkDragContext* context);
  void emit_position_event(const char* event, int x, int y, const std::vector<std::string>* paths);
  void cancel_pending_leave();
  void reset();

  static gboolean on_drag_motion(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                                 gpointer self);
  static void on_drag_leave(GtkWidget*, GdkDragContext* context, guint time, gpointer self);
  static gboolean on_drag_drop(GtkWidget*, GdkDragContext* context, gint x, gint y, guint time,
                               gpointer self);
  static void on_drag_data_received(GtkWidget*, GdkDragContext* context, gint x, gint y,
                                    GtkSelectionData* data, guint info, guint time, gpointer self);
  static gboolean on_idle_leave(gpointer self);

  AppWindow& window_;
  std::vector<SignalConnection> connections_;
  // The drag being followed: entered (its paths were asked for), the enter
  // event sent, a drop waiting for its data, and where the pointer was.
  bool active_ = false;
  bool enter_sent_ = false;
  bool dropping_ = false;
  int x_ = 0;
  int y_ = 0;
  // GTK sends a leave just before each drop: the leave waits until idle and
  // is dropped when a drop follows.
  guint leave_source_ = 0;
};

}  // namespace vorlane::shell
