// Reading an image from a real GTK clipboard on a private X server: the
// target chosen among those offered, the bytes as the owner gives them,
// and null for text or an owner that sends nothing.
#include "shell/clipboard_image_read.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gtk/private_display.h"

namespace vorlane::shell {
namespace {

struct Offer {
  std::vector<std::string> targets;
  // What the owner sends for each target (its name's bytes when empty).
  bool sends_data = true;
};

void send_target(GtkClipboard*, GtkSelectionData* data, guint, gpointer user_data) {
  const auto* offer = static_cast<const Offer*>(user_data);
  if (!offer->sends_data) return;
  // Each target's bytes are its own name, so the test sees which was read.
  gchar* name = gdk_atom_name(gtk_selection_data_get_target(data));
  gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                         reinterpret_cast<const guchar*>(name), static_cast<gint>(strlen(name)));
  g_free(name);
}

void own_clipboard(GtkClipboard* clipboard, const Offer& offer) {
  std::vector<GtkTargetEntry> entries;
  for (const auto& target : offer.targets)
    entries.push_back({const_cast<gchar*>(target.c_str()), 0, 0});
  ASSERT_TRUE(gtk_clipboard_set_with_data(clipboard, entries.data(),
                                          static_cast<guint>(entries.size()), &send_target, nullptr,
                                          const_cast<Offer*>(&offer)));
}

// Runs the GTK main loop until the read answers (a generous guard against
// a hang, not a time limit on the read).
std::optional<Json> read_image(GtkClipboard* clipboard) {
  std::optional<Json> answer;
  read_clipboard_image(clipboard, [&answer](Json image) { answer = std::move(image); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!answer && std::chrono::steady_clock::now() < deadline)
    g_main_context_iteration(nullptr, TRUE);
  return answer;
}

Json image(const std::string& type) {
  std::unique_ptr<gchar, decltype(&g_free)> base64(
      g_base64_encode(reinterpret_cast<const guchar*>(type.data()), type.size()), &g_free);
  return Json{{"mimeType", type}, {"base64", std::string(base64.get())}};
}

TEST(ClipboardImageRead, ReadsTheChosenImageTargetFromARealClipboard) {
  testing::PrivateDisplay display;
  if (display.name().empty()) GTEST_SKIP() << "Xvfb is not available";
  setenv("DISPLAY", display.name().c_str(), 1);
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);

  struct Case {
    const char* name;
    Offer offer;
    Json expected;
  };
  const Case cases[] = {
      {"png preferred", {{"image/bmp", "image/png", "text/plain"}}, image("image/png")},
      {"first image otherwise", {{"text/html", "image/jpeg", "image/gif"}}, image("image/jpeg")},
      {"text only", {{"text/plain", "UTF8_STRING"}}, Json(nullptr)},
      {"owner sends nothing", {{"image/png"}, false}, Json(nullptr)},
  };
  for (const auto& c : cases) {
    own_clipboard(clipboard, c.offer);
    const auto answer = read_image(clipboard);
    ASSERT_TRUE(answer.has_value()) << c.name << ": no answer";
    EXPECT_EQ(*answer, c.expected) << c.name;
  }

  gtk_clipboard_clear(clipboard);
  const auto empty = read_image(clipboard);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, Json(nullptr)) << "empty clipboard";
}

}  // namespace
}  // namespace vorlane::shell
