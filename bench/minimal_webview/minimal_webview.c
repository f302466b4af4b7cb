/* The baseline of the benchmarks: the least a GTK 3 + WebKitGTK program can
 * be, one window showing a tiny page, drawn with the same compositing
 * decision as the program (none without a GPU render node). The program's
 * start-up, idle CPU and memory are printed beside this one's.
 *
 * With MINIMAL_WEBVIEW_PROBE=1 it prints "first-frame <ms since exec>" once
 * the page has drawn its first frame, and with MINIMAL_WEBVIEW_PROBE_EXIT=1
 * it then quits. */
#include <dirent.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static gint64 started_us;

/* True when the machine offers a GPU render node (/dev/dri/renderD*). */
static gboolean gpu_present(void) {
  DIR *dir = opendir("/dev/dri");
  gboolean found = FALSE;
  if (dir == NULL) return FALSE;
  for (struct dirent *entry; !found && (entry = readdir(dir)) != NULL;)
    found = strncmp(entry->d_name, "renderD", 7) == 0;
  closedir(dir);
  return found;
}

static void on_first_frame(WebKitUserContentManager *manager, WebKitJavascriptResult *result,
                           gpointer data) {
  (void)manager;
  (void)result;
  (void)data;
  printf("first-frame %.1f\n", (double)(g_get_monotonic_time() - started_us) / 1000.0);
  fflush(stdout);
  if (g_strcmp0(g_getenv("MINIMAL_WEBVIEW_PROBE_EXIT"), "1") == 0) gtk_main_quit();
}

int main(int argc, char **argv) {
  started_us = g_get_monotonic_time();
  gtk_init(&argc, &argv);
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  if (g_strcmp0(g_getenv("MINIMAL_WEBVIEW_PROBE"), "1") == 0) {
    webkit_user_content_manager_register_script_message_handler(content, "probe");
    g_signal_connect(content, "script-message-received::probe", G_CALLBACK(on_first_frame), NULL);
  }
  WebKitSettings *settings = webkit_settings_new();
  if (!gpu_present())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content,
                                            "settings", settings, NULL));
  g_object_unref(settings);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(
      WEBKIT_WEB_VIEW(view),
      "<!doctype html><title>minimal</title><p>Hello from a minimal WebKitGTK program.</p>"
      "<script>requestAnimationFrame(() => { const p = window.webkit && "
      "window.webkit.messageHandlers.probe; if (p) p.postMessage('first-frame'); });</script>",
      "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
