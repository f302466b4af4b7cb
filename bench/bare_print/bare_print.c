/* The floor of the PDF export benchmark: the least a GTK 3 + WebKitGTK
 * program does to print a page file to a PDF, as the program prints it
 * (GTK's file printer, the locale's paper, no sheet margins, backgrounds
 * on, page scripts off) but without the program around it: no temporary
 * page, no export window of an application, no page-margin reading.
 *
 *   bare_print PAGE.html OUT.pdf
 *
 * Prints "load <ms>" when the page has loaded and "printed <ms>" when the
 * PDF is written, both from the moment the web view was asked to load,
 * then quits; exit status 1 on a failure. */
#include <dirent.h>
#include <gtk/gtkunixprint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char *output_uri;
static char *printer_name;
static double load_started_s;
static int status = 1;

static double now_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + (double)now.tv_nsec / 1e9;
}

static gboolean gpu_present(void) {
  DIR *dir = opendir("/dev/dri");
  gboolean found = FALSE;
  if (dir == NULL) return FALSE;
  for (struct dirent *entry; !found && (entry = readdir(dir)) != NULL;)
    found = strncmp(entry->d_name, "renderD", 7) == 0;
  closedir(dir);
  return found;
}

static gboolean on_printer(GtkPrinter *printer, gpointer data) {
  (void)data;
  GtkPrintBackend *backend = gtk_printer_get_backend(printer);
  if (backend == NULL || g_strcmp0(G_OBJECT_TYPE_NAME(backend), "GtkPrintBackendFile") != 0)
    return FALSE;
  printer_name = g_strdup(gtk_printer_get_name(printer));
  return TRUE;
}

static void on_print_failed(WebKitPrintOperation *operation, GError *error, gpointer data) {
  (void)operation;
  (void)data;
  fprintf(stderr, "print failed: %s\n", error != NULL ? error->message : "?");
  status = 2;
}

static void on_print_finished(WebKitPrintOperation *operation, gpointer data) {
  (void)operation;
  (void)data;
  printf("printed %.1f\n", (now_seconds() - load_started_s) * 1000.0);
  fflush(stdout);
  if (status == 1) status = 0;
  gtk_main_quit();
}

static void on_load_changed(WebKitWebView *view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event != WEBKIT_LOAD_FINISHED) return;
  printf("load %.1f\n", (now_seconds() - load_started_s) * 1000.0);
  fflush(stdout);
  GtkPrintSettings *settings = gtk_print_settings_new();
  gtk_print_settings_set_printer(settings, printer_name);
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
  gtk_print_settings_set(settings, GTK_PRINT_SETTINGS_OUTPUT_URI, output_uri);
  GtkPageSetup *setup = gtk_page_setup_new();
  GtkPaperSize *paper = gtk_paper_size_new(NULL);
  gtk_page_setup_set_paper_size(setup, paper);
  gtk_paper_size_free(paper);
  gtk_page_setup_set_top_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_bottom_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_left_margin(setup, 0, GTK_UNIT_MM);
  gtk_page_setup_set_right_margin(setup, 0, GTK_UNIT_MM);
  WebKitPrintOperation *operation = webkit_print_operation_new(view);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, setup);
  g_signal_connect(operation, "failed", G_CALLBACK(on_print_failed), NULL);
  g_signal_connect(operation, "finished", G_CALLBACK(on_print_finished), NULL);
  webkit_print_operation_print(operation);
  g_object_unref(settings);
  g_object_unref(setup);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bare_print PAGE.html OUT.pdf\n");
    return 2;
  }
  if (!gpu_present()) setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
  gtk_init(&argc, &argv);
  char *page_uri = g_filename_to_uri(argv[1], NULL, NULL);
  output_uri = g_filename_to_uri(argv[2], NULL, NULL);
  if (page_uri == NULL || output_uri == NULL) {
    fprintf(stderr, "absolute paths are needed\n");
    return 2;
  }
  gtk_enumerate_printers(on_printer, NULL, NULL, TRUE);
  if (printer_name == NULL) {
    fprintf(stderr, "GTK's file printer is not available\n");
    return 2;
  }
  GtkWidget *window = gtk_offscreen_window_new();
  WebKitSettings *settings = webkit_settings_new();
  webkit_settings_set_enable_javascript_markup(settings, FALSE);
  webkit_settings_set_print_backgrounds(settings, TRUE);
  if (!gpu_present())
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  GtkWidget *view = webkit_web_view_new_with_settings(settings);
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), NULL);
  gtk_widget_show_all(window);
  load_started_s = now_seconds();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), page_uri);
  gtk_main();
  return status;
}
