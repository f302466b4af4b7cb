// plugin:clipboard-manager — the desktop clipboard: text, and reading an image.
#include <gtk/gtk.h>

#include <memory>

#include "shell/clipboard_image_read.h"
#include "shell/plugins/plugin.h"

namespace vorlane::shell {
namespace {

GtkClipboard* desktop_clipboard() { return gtk_clipboard_get(GDK_SELECTION_CLIPBOARD); }

// Reading may wait for the program that owns the clipboard, so it is
// asynchronous; the reply holder travels through GTK's callback.
void read_text(PluginCall& call) {
  auto* reply = new ReplySinkPtr(call.reply);
  gtk_clipboard_request_text(
      desktop_clipboard(),
      [](GtkClipboard*, const char* text, gpointer data) {
        std::unique_ptr<ReplySinkPtr> reply(static_cast<ReplySinkPtr*>(data));
        if (text == nullptr)
          (*reply)->answer(make_error("the clipboard holds no text"));
        else
          (*reply)->answer(Json(std::string(text)));
      },
      reply);
}

// The clipboard's image as {mimeType, base64}, or null (read_clipboard_image).
void read_image(PluginCall& call) {
  ReplySinkPtr reply = call.reply;
  read_clipboard_image(desktop_clipboard(), [reply](Json image) { reply->answer(image); });
}

void write_text(PluginCall& call) {
  const std::string text = call.args.string("text");
  gtk_clipboard_set_text(desktop_clipboard(), text.data(), static_cast<gint>(text.size()));
  call.reply->answer(Json(nullptr));
}

}  // namespace

Plugin clipboard_plugin() {
  return Plugin{
      "clipboard-manager",
      "clipboard-manager",
      {{"read_text", &read_text}, {"write_text", &write_text}, {"read_image", &read_image}},
      "",
      nullptr};
}

}  // namespace vorlane::shell
