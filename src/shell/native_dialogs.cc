#include "shell/native_dialogs.h"

#include <glib/gstdio.h>

#include <memory>

#include "shell/gobject_ptr.h"
#include "shell/logic/url_rules.h"
#include "shell/logic/window_title.h"

namespace vorlane::shell {
namespace {

struct FileDialogJob {
  GtkFileChooserNative* dialog;
  bool multiple;
  DialogDone done;
};

GtkFileFilter* make_filter(const FileFilter& filter) {
  GtkFileFilter* gtk_filter = gtk_file_filter_new();
  gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
  for (const auto& extension : filter.extensions)
    gtk_file_filter_add_pattern(gtk_filter, case_insensitive_pattern(extension).c_str());
  return gtk_filter;
}

bool is_directory(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_IS_DIR); }

// Points the chooser at the default path: a folder opens that folder; a
// file path opens its folder and, when saving, proposes its name; a bare
// name is only proposed as the name to save.
void apply_default_path(GtkFileChooser* chooser, const std::string& path, bool saving) {
  if (path.empty()) return;
  if (is_directory(path)) {
    gtk_file_chooser_set_current_folder(chooser, path.c_str());
    return;
  }
  GChars folder(g_path_get_dirname(path.c_str()));
  GChars name(g_path_get_basename(path.c_str()));
  const bool has_folder = path.find('/') != std::string::npos;
  if (has_folder && is_directory(folder.get()))
    gtk_file_chooser_set_current_folder(chooser, folder.get());
  if (saving)
    gtk_file_chooser_set_current_name(chooser, name.get());
  else if (g_file_test(path.c_str(), G_FILE_TEST_EXISTS))
    gtk_file_chooser_select_filename(chooser, path.c_str());
}

Json chosen_paths(GtkFileChooser* chooser, bool multiple) {
  if (!multiple) {
    GChars path(gtk_file_chooser_get_filename(chooser));
    return path ? Json(std::string(path.get())) : Json(nullptr);
  }
  Json list = Json::array();
  GSList* names = gtk_file_chooser_get_filenames(chooser);
  for (GSList* item = names; item != nullptr; item = item->next)
    list.push_back(std::string(static_cast<char*>(item->data)));
  g_slist_free_full(names, g_free);
  return list;
}

void on_file_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<FileDialogJob> job(static_cast<FileDialogJob*>(data));
  Json answer = response == GTK_RESPONSE_ACCEPT
                    ? chosen_paths(GTK_FILE_CHOOSER(dialog), job->multiple)
                    : Json(nullptr);
  gtk_native_dialog_destroy(dialog);
  g_object_unref(job->dialog);
  job->done(std::move(answer));
}

void show_file_dialog(GtkWindow* parent, const FileDialogOptions& options, bool saving,
                      DialogDone done) {
  GtkFileChooserAction action = saving              ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string title_text = options.title ? native_window_title(*options.title) : "";
  const char* title = options.title ? title_text.c_str() : nullptr;
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(title, parent, action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  const bool multiple = !saving && options.multiple;
  gtk_file_chooser_set_select_multiple(chooser, multiple);
  if (saving) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  for (const auto& filter : options.filters)
    gtk_file_chooser_add_filter(chooser, make_filter(filter));
  if (options.default_path) apply_default_path(chooser, *options.default_path, saving);

  auto* job = new FileDialogJob{dialog, multiple, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_file_response), job);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

GtkMessageType message_type(const std::optional<std::string>& kind) {
  if (kind == "warning") return GTK_MESSAGE_WARNING;
  if (kind == "error") return GTK_MESSAGE_ERROR;
  return GTK_MESSAGE_INFO;
}

}  // namespace

void show_open_dialog(GtkWindow* parent, const FileDialogOptions& options, DialogDone done) {
  show_file_dialog(parent, options, false, std::move(done));
}

void show_save_dialog(GtkWindow* parent, const FileDialogOptions& options, DialogDone done) {
  show_file_dialog(parent, options, true, std::move(done));
}

void show_message_dialog(GtkWindow* parent, const MessageDialogOptions& options, DialogDone done) {
  const bool custom_button = options.ok_label.has_value() && !options.ok_label->empty();
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      message_type(options.kind), custom_button ? GTK_BUTTONS_NONE : GTK_BUTTONS_OK, "%s",
      options.message.c_str());
  if (custom_button)
    gtk_dialog_add_button(GTK_DIALOG(dialog), options.ok_label->c_str(), GTK_RESPONSE_OK);
  if (options.title)
    gtk_window_set_title(GTK_WINDOW(dialog), native_window_title(*options.title).c_str());

  // Freed on "destroy", which comes exactly once, also when the parent
  // window takes the dialog with it before any button was pressed.
  struct Pending {
    DialogDone done;
    bool answered = false;
  };
  auto* pending = new Pending{std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* self, gint, gpointer data) {
                     auto* pending = static_cast<Pending*>(data);
                     if (!pending->answered) {
                       pending->answered = true;
                       pending->done(Json(nullptr));
                     }
                     gtk_widget_destroy(GTK_WIDGET(self));
                   }),
                   pending);
  g_signal_connect(dialog, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
                     if (!pending->answered) pending->done(Json(nullptr));
                   }),
                   pending);
  gtk_widget_show(dialog);
}

}  // namespace vorlane::shell
