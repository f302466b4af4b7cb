// A drag source for the end-to-end tests: a small window of another X
// client that offers the files named on its command line as
// "text/uri-list", like a file manager does. It places itself at the
// screen's top-left corner (or at the position in VORLANE_DRAG_SOURCE_AT,
// "X,Y"), prints "ready X Y W H" once it is shown, and exits after one
// drag has ended.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> uris;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint, gpointer) {
  std::vector<gchar*> list;
  for (std::string& uri : uris) list.push_back(uri.data());
  list.push_back(nullptr);
  gtk_selection_data_set_uris(data, list.data());
}

void on_drag_end(GtkWidget*, GdkDragContext*, gpointer) { gtk_main_quit(); }

gboolean on_mapped(GtkWidget* window, GdkEvent*, gpointer) {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  gtk_window_get_position(GTK_WINDOW(window), &x, &y);
  gtk_window_get_size(GTK_WINDOW(window), &width, &height);
  std::printf("ready %d %d %d %d\n", x, y, width, height);
  std::fflush(stdout);
  return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  for (int i = 1; i < argc; ++i) {
    // A bare path becomes a file URI; anything with a scheme is passed as is.
    gchar* uri = g_path_is_absolute(argv[i]) ? g_filename_to_uri(argv[i], nullptr, nullptr)
                                             : g_strdup(argv[i]);
    if (uri != nullptr) uris.emplace_back(uri);
    g_free(uri);
  }
  int x = 0;
  int y = 0;
  if (const char* at = std::getenv("VORLANE_DRAG_SOURCE_AT")) std::sscanf(at, "%d,%d", &x, &y);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "drag source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_set_keep_above(GTK_WINDOW(window), TRUE);
  gtk_window_move(GTK_WINDOW(window), x, y);
  GtkWidget* box = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), box);
  gtk_container_add(GTK_CONTAINER(box), gtk_label_new("drag me"));
  GtkTargetEntry target = {const_cast<gchar*>("text/uri-list"), 0, 0};
  gtk_drag_source_set(box, GDK_BUTTON1_MASK, &target, 1, GDK_ACTION_COPY);
  g_signal_connect(box, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
  g_signal_connect(box, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(on_mapped), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
