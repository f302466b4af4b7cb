#include "shell/plugins/clipboard_image_read.h"

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "shell/logic/clipboard_image.h"

namespace vorlane::shell {
namespace {

// The reply holder and the chosen target travel through GTK's callbacks;
// reading waits for the program that owns the clipboard.
struct ImageRead {
  ReplySinkPtr reply;
  std::string target;
};

void deliver_contents(GtkClipboard*, GtkSelectionData* data, gpointer user_data) {
  std::unique_ptr<ImageRead> read(static_cast<ImageRead*>(user_data));
  gint length = 0;
  const guchar* bytes =
      data == nullptr ? nullptr : gtk_selection_data_get_data_with_length(data, &length);
  if (bytes == nullptr || length <= 0) {
    read->reply->answer(Json(nullptr));
    return;
  }
  std::unique_ptr<gchar, decltype(&g_free)> base64(
      g_base64_encode(bytes, static_cast<gsize>(length)), &g_free);
  read->reply->answer(Json{{"mimeType", read->target}, {"base64", std::string(base64.get())}});
}

void deliver_targets(GtkClipboard* clipboard, GdkAtom* atoms, gint count, gpointer user_data) {
  std::unique_ptr<ImageRead> read(static_cast<ImageRead*>(user_data));
  std::vector<std::string> names;
  for (gint index = 0; atoms != nullptr && index < count; ++index) {
    std::unique_ptr<gchar, decltype(&g_free)> name(gdk_atom_name(atoms[index]), &g_free);
    if (name) names.emplace_back(name.get());
  }
  const auto target = clipboard_image_target(names);
  if (!target) {
    read->reply->answer(Json(nullptr));
    return;
  }
  read->target = *target;
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern(target->c_str(), FALSE),
                                 &deliver_contents, read.release());
}

}  // namespace

void clipboard_read_image(PluginCall& call) {
  gtk_clipboard_request_targets(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), &deliver_targets,
                                new ImageRead{call.reply, {}});
}

}  // namespace vorlane::shell
