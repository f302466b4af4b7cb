/* The baseline of the benchmarks: the least a GTK 3 + WebKitGTK program can
 * be, one window showing a tiny page, drawn with the same compositing
 * decision as the program (none without a GPU render node). The program's
 * start-up, idle CPU and memory are printed beside this one's.
 *
 * With MINIMAL_WEBVIEW_PROBE=1 it prints "<step> <ms since exec>" for each
 * step of its start-up (main reached, GTK initialised, web view made, window shown, load
 * committed and finished), the same steps the program's probe names, and
 * "first-frame <ms since exec>" once the page has drawn its first frame;
 * with MINIMAL_WEBVIEW_PROBE_EXIT=1 it then quits.
 *
 * Given a text file as its argument it shows that text instead, whole and
 * unformatted, in an editable element that has the keyboard focus with the
 * caret at the end of the line in the middle of the text: the floor of the
 * key-to-screen benchmark, typed into as the program is. */
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

static double started_s;
static gboolean probing;

/* When the process was created, in seconds of CLOCK_BOOTTIME, read from
 * /proc/self/stat as the program reads it, so both count the same time
 * (exec and dynamic linking included); 0 when it cannot be read. */
static double process_start_seconds(void) {
  char stat[1024];
  FILE *in = fopen("/proc/self/stat", "r");
  if (in == NULL) return 0;
  size_t length = fread(stat, 1, sizeof stat - 1, in);
  fclose(in);
  stat[length] = '\0';
  const char *field = strrchr(stat, ')');
  if (field == NULL) return 0;
  /* Field 22 is the start time. The first space after ")" precedes field 3;
   * the 20th precedes field 22. */
  for (int i = 3; i <= 22 && field != NULL; i++) field = strchr(field + 1, ' ');
  unsigned long long ticks = 0;
  long per_second = sysconf(_SC_CLK_TCK);
  if (field == NULL || sscanf(field + 1, "%llu", &ticks) != 1 || per_second <= 0) return 0;
  return (double)ticks / (double)per_second;
}

static double now_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

/* Prints one start-up step with the milliseconds since the process began, when probing. */
static void step(const char *name) {
  if (!probing) return;
  printf("%s %.1f\n", name, (now_seconds() - started_s) * 1000.0);
  fflush(stdout);
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)view;
  (void)data;
  if (event == WEBKIT_LOAD_COMMITTED) step("shell:load-committed");
  if (event == WEBKIT_LOAD_FINISHED) step("shell:load-finished");
}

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
  step("first-frame");
  if (g_strcmp0(g_getenv("MINIMAL_WEBVIEW_PROBE_EXIT"), "1") == 0) gtk_main_quit();
}

/* The page showing `path`'s text in a focused editable element (see the
 * comment at the top); NULL when the file cannot be read. */
static gchar *editable_page(const char *path) {
  gchar *text = NULL;
  if (!g_file_get_contents(path, &text, NULL, NULL)) return NULL;
  gchar *escaped = g_markup_escape_text(text, -1);
  g_free(text);
  gchar *page = g_strconcat(
      "<!doctype html><title>minimal</title><style>body{margin:0;font:16px sans-serif}"
      "#text{white-space:pre-wrap;padding:24px 48px;min-height:100vh;outline:none}</style>"
      "<div id=text contenteditable>",
      escaped,
      "</div><script>const text = document.getElementById('text');"
      "const place = () => { if (document.activeElement === text) return; text.focus();"
      "const node = text.firstChild; const data = node ? node.data : '';"
      "const end = data.indexOf('\\n', data.length >> 1);"
      "const range = document.createRange();"
      "if (node) range.setStart(node, end < 0 ? data.length : end);"
      "range.collapse(true); getSelection().removeAllRanges(); getSelection().addRange(range); };"
      "place(); addEventListener('focus', place);"
      "requestAnimationFrame(() => { const p = window.webkit && "
      "window.webkit.messageHandlers.probe; if (p) p.postMessage('first-frame'); });</script>",
      NULL);
  g_free(escaped);
  return page;
}

int main(int argc, char **argv) {
  /* Like the program: without a GPU, WebKit's DMA-BUF renderer (which only
   * serves accelerated compositing) is turned off before WebKit starts, so
   * the web context does not bring up the software GL stack. */
  if (!gpu_present()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  started_s = process_start_seconds();
  if (started_s == 0) started_s = now_seconds();
  probing = g_strcmp0(g_getenv("MINIMAL_WEBVIEW_PROBE"), "1") == 0;
  step("shell:run");
  gtk_init(&argc, &argv);
  step("shell:gtk-init");
  GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1100, 760);
  WebKitUserContentManager *content = webkit_user_content_manager_new();
  if (probing) {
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
  step("shell:web-view-created");
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gchar *page = argc > 1 ? editable_page(argv[1]) : NULL;
  if (argc > 1 && page == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 1;
  }
  webkit_web_view_load_html(
      WEBKIT_WEB_VIEW(view),
      page != NULL
          ? page
          : "<!doctype html><title>minimal</title><p>Hello from a minimal WebKitGTK program.</p>"
            "<script>requestAnimationFrame(() => { const p = window.webkit && "
            "window.webkit.messageHandlers.probe; if (p) p.postMessage('first-frame'); "
            "});</script>",
      "about:blank");
  g_free(page);
  gtk_widget_show_all(window);
  gtk_widget_grab_focus(view);
  step("shell:main-window-shown");
  gtk_main();
  return 0;
}
