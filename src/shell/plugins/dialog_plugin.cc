// plugin:dialog — native open, save and message dialogs. In automation runs
// with a dialog queue, the answers come from the queue instead (see
// shell/logic/dialog_queue.h).
#include "core/args.h"
#include "shell/app_window.h"
#include "shell/logic/dialog_queue.h"
#include "shell/native_dialogs.h"
#include "shell/plugins/plugin.h"
#include "shell/shell.h"

namespace vorlane::shell {
namespace {

std::vector<FileFilter> decode_filters(const Json& value) {
  if (value.is_null()) return {};
  if (!value.is_array())
    throw DecodeError("invalid type: " + describe_json_value(value) + ", expected a sequence");
  std::vector<FileFilter> filters;
  for (const Json& item : value) {
    RecordReader filter(item, "DialogFilter", {"name", "extensions"});
    filters.push_back(
        FileFilter{filter.string("name"), decode_string_list(filter.require("extensions"))});
  }
  return filters;
}

FileDialogOptions decode_file_options(const Json& value) {
  FileDialogOptions options;
  if (value.is_null()) return options;
  if (!value.is_object())
    throw DecodeError("invalid type: " + describe_json_value(value) +
                      ", expected struct DialogOptions");
  RecordReader reader(value, "DialogOptions",
                      {"title", "defaultPath", "filters", "multiple", "directory"});
  options.title = reader.optional_string("title");
  options.default_path = reader.optional_string("defaultPath");
  if (const Json* filters = reader.find("filters")) options.filters = decode_filters(*filters);
  options.multiple = reader.optional_bool("multiple").value_or(false);
  options.directory = reader.optional_bool("directory").value_or(false);
  return options;
}

// The parent for a dialog of the calling window, if it is still open.
GtkWindow* parent_of(PluginCall& call) {
  return call.window.alive() ? call.window.window() : nullptr;
}

// Answers from the queue when there is one; returns false to show the
// native dialog instead.
bool answer_from_queue(PluginCall& call, std::string_view kind, const Json& options) {
  DialogQueue* queue = call.shell.dialog_queue();
  if (queue == nullptr) return false;
  call.reply->answer(queue->next(kind, options));
  return true;
}

struct DecodedFileOptions {
  // As the page sent them, for the dialog queue's record.
  Json raw;
  FileDialogOptions options;
};

// `options` may be left out; then every option takes its default.
DecodedFileOptions file_options(PluginCall& call) {
  const Json* raw = call.args.find("options");
  if (raw == nullptr) return {Json::object(), {}};
  return {*raw, call.args.decode("options", decode_file_options)};
}

void open(PluginCall& call) {
  auto decoded = file_options(call);
  if (answer_from_queue(call, "open", decoded.raw)) return;
  show_open_dialog(parent_of(call), decoded.options,
                   [reply = call.reply](Result<Json> answer) { reply->answer(answer); });
}

void save(PluginCall& call) {
  auto decoded = file_options(call);
  if (answer_from_queue(call, "save", decoded.raw)) return;
  show_save_dialog(parent_of(call), decoded.options,
                   [reply = call.reply](Result<Json> answer) { reply->answer(answer); });
}

void message(PluginCall& call) {
  MessageDialogOptions options;
  options.message = call.args.string("message");
  options.title = call.args.optional_string("title");
  options.kind = call.args.optional_string("kind");
  options.ok_label = call.args.optional_string("okLabel");

  Json raw = Json::object();
  raw["message"] = options.message;
  raw["title"] = options.title ? Json(*options.title) : Json(nullptr);
  raw["kind"] = options.kind ? Json(*options.kind) : Json(nullptr);
  raw["okLabel"] = options.ok_label ? Json(*options.ok_label) : Json(nullptr);
  if (DialogQueue* queue = call.shell.dialog_queue()) {
    // Any queued value dismisses a message dialog; only an empty queue or a
    // bad line is an error.
    auto answer = queue->next("message", raw);
    call.reply->answer(answer.ok() ? Result<Json>(Json(nullptr)) : answer);
    return;
  }
  show_message_dialog(parent_of(call), options,
                      [reply = call.reply](Result<Json> answer) { reply->answer(answer); });
}

// The page's alert and confirm as native dialogs. Prompts and the
// leave-page question keep WebKit's own dialog. In automation runs WebKit
// keeps all of them, so a WebDriver client can read and answer them with
// its alert commands.
gboolean on_script_dialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const auto type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = gtk_widget_is_toplevel(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
  GtkWidget* native = gtk_message_dialog_new(
      parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  // The page waits until the dialog is closed; holding a reference lets the
  // main loop run meanwhile instead of nesting one.
  webkit_script_dialog_ref(dialog);
  g_signal_connect(
      native, "response", G_CALLBACK(+[](GtkDialog* self, gint response, gpointer data) {
        auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
        if (webkit_script_dialog_get_dialog_type(script_dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM)
          webkit_script_dialog_confirm_set_confirmed(script_dialog, response == GTK_RESPONSE_OK);
        gtk_widget_destroy(GTK_WIDGET(self));
      }),
      dialog);
  g_signal_connect(native, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* script_dialog = static_cast<WebKitScriptDialog*>(data);
                     webkit_script_dialog_close(script_dialog);
                     webkit_script_dialog_unref(script_dialog);
                   }),
                   dialog);
  gtk_widget_show(native);
  return TRUE;
}

void attach(Shell& shell, AppWindow& window, WebKitUserContentManager*) {
  if (shell.options().automation) return;
  g_signal_connect(window.web_view(), "script-dialog", G_CALLBACK(on_script_dialog), nullptr);
}

}  // namespace

Plugin dialog_plugin() {
  return Plugin{
      "dialog", "dialog", {{"open", &open}, {"save", &save}, {"message", &message}}, "", &attach};
}

}  // namespace vorlane::shell
