#include "shell/clipboard_image_read.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "shell/logic/clipboard_image_target.h"

namespace vorlane::shell {
namespace {

// The answer and the chosen target travel through GTK's callbacks.
struct ImageRead {
  std::function<void(Json)> answer;
  std::string target;
};

void deliver_contents(GtkClipboard*, GtkSelectionData* data, gpointer user_data) {
  std::unique_ptr<ImageRead> read(static_cast<ImageRead*>(user_data));
  gint length = 0;
  const guchar* bytes =
      data == nullptr ? nullptr : gtk_selection_data_get_data_with_length(data, &length);
  if (bytes == nullptr || length <= 0) {
    read->answer(Json(nullptr));
    return;
  }
  std::unique_ptr<gchar, decltype(&g_free)> base64(
      g_base64_encode(bytes, static_cast<gsize>(length)), &g_free);
  read->answer(Json{{"mimeType", read->target}, {"base64", std::string(base64.get())}});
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
    read->answer(Json(nullptr));
    return;
  }
  read->target = *target;
  gtk_clipboard_request_contents(clipboard, gdk_atom_intern(target->c_str(), FALSE),
                                 &deliver_contents, read.release());
}

}  // namespace

void read_clipboard_image(GtkClipboard* clipboard, std::function<void(Json)> answer) {
  gtk_clipboard_request_targets(clipboard, &deliver_targets, new ImageRead{std::move(answer), {}});
}

}  // namespace vorlane::shell
