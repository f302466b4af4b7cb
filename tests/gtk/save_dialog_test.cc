// Save As and the exports onto a file that already exists: the program's
// save chooser (GTK's own, as on a desktop without a portal) asks before
// the file is replaced, and it is the only place that asks, since the save
// and the exports write to whatever path it answers. The page's call goes
// through the shell's message handling on a private X server; the test
// then presses the chooser's Save button and answers the question with its
// buttons, as a person would.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

#include "base/json.h"
#include "core/app_state.h"
#include "gtk/private_desktop.h"
#include "gtk/test_shell.h"
#include "shell/app_window.h"
#include "shell/logic/bridge_limits.h"
#include "shell/plugins/plugin.h"
#include "shell/reply_sink.h"
#include "shell/shell.h"
#include "shell/shell_config.h"

namespace vorlane::shell {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

testing::PrivateDesktop& desktop() {
  // The chooser reads and writes its settings and the recent files: both
  // stay in memory or in the scratch folder. A portal would replace GTK's
  // own chooser with another program's.
  static testing::PrivateDesktop shared = [] {
    setenv("GSETTINGS_BACKEND", "memory", 1);
    unsetenv("GTK_USE_PORTAL");
    return testing::PrivateDesktop("save-dialog",
                                   {{"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}});
  }();
  return shared;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the main loop until `done` holds or `limit` has passed; answers
// whether `done` holds.
template <typename Done>
bool run_until(Done done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline)
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(2000);
  return done();
}

// The shown toplevel windows of `type` (transient for `parent` when given).
GtkWindow* shown_window(GType type, GtkWindow* parent = nullptr) {
  GtkWindow* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr && found == nullptr; item = item->next) {
    auto* window = GTK_WINDOW(item->data);
    if (!G_TYPE_CHECK_INSTANCE_TYPE(window, type) || !gtk_widget_get_visible(GTK_WIDGET(window)))
      continue;
    if (parent == nullptr || gtk_window_get_transient_for(window) == parent) found = window;
  }
  g_list_free(windows);
  return found;
}

// Presses the button of `dialog` that gives `response`, as a click does.
void press(GtkWindow* dialog, gint response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  ASSERT_NE(button, nullptr) << "no button for response " << response;
  gtk_button_clicked(GTK_BUTTON(button));
}

// Answers the chooser's question about replacing a file with one of its
// buttons. The chooser waits for the answer in a main loop of its own, so
// the answer comes from a timer that runs there.
class QuestionAnswerer {
 public:
  QuestionAnswerer(GtkWindow* chooser, gint response) : chooser_(chooser), response_(response) {
    source_ = g_timeout_add(20, &QuestionAnswerer::look, this);
  }
  ~QuestionAnswerer() {
    if (source_ != 0) g_source_remove(source_);
  }
  QuestionAnswerer(const QuestionAnswerer&) = delete;
  QuestionAnswerer& operator=(const QuestionAnswerer&) = delete;

  bool answered() const { return question_.has_value(); }
  // The question's text, once answered.
  const std::string& question() const { return *question_; }

 private:
  static gboolean look(gpointer self_pointer) {
    auto* self = static_cast<QuestionAnswerer*>(self_pointer);
    GtkWindow* question = shown_window(GTK_TYPE_MESSAGE_DIALOG, self->chooser_);
    if (question == nullptr) return G_SOURCE_CONTINUE;
    gchar* text = nullptr;
    g_object_get(question, "text", &text, nullptr);
    self->question_ = text != nullptr ? text : "";
    g_free(text);
    self->source_ = 0;
    press(question, self->response_);
    return G_SOURCE_REMOVE;
  }

  GtkWindow* chooser_;
  gint response_;
  guint source_ = 0;
  std::optional<std::string> question_;
};

// A save the page asks for: the dialog's options, the existing file's name
// in the test's folder, and whether the person picks the folder in the
// chooser (the exports propose no folder).
struct SaveCase {
  const char* name;
  const char* file;
  Json options;
  bool picks_folder;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const SaveCase& save, std::ostream* out) { *out << save.name; }

class SaveDialogTest : public ::testing::TestWithParam<SaveCase> {
 protected:
  void SetUp() override {
    if (!desktop().ready) GTEST_SKIP() << "Xvfb is not available";
    folder_ = desktop().folder / GetParam().name;
    fs::create_directories(folder_);
    LaunchOptions options;
    AppPaths paths;
    paths.config_dir = (folder_ / "vorlane").string();
    paths.temp_dir = folder_.string();
    shell_ = std::make_unique<Shell>(options, paths);
    shell_->register_plugin(dialog_plugin());
    testing::start_test_shell(*shell_);
    window_ = testing::add_main_window(*shell_);
    ASSERT_NE(window_, nullptr);
  }

  void TearDown() override {
    // A test that stopped half way leaves the chooser open: cancelling it
    // answers the page's call before the shell goes.
    if (GtkWindow* chooser = shown_window(GTK_TYPE_FILE_CHOOSER_DIALOG))
      gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    if (shell_) run_until([&] { return false; }, 50ms);
    shell_.reset();
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  // Posts the page's save dialog call; the reply lands in `reply_`.
  void ask_for_save_path(const Json& options) {
    const Json message = {{"cmd", "plugin:dialog|save"}, {"args", {{"options", options}}}};
    auto sink = ReplySink::create_for_receiver([this](const std::string& text) { reply_ = text; },
                                               kMaxBridgeMessageLength);
    shell_->handle_message(*window_, message.dump(), sink);
  }

  fs::path folder_;
  std::unique_ptr<Shell> shell_;
  AppWindow* window_ = nullptr;
  std::optional<std::string> reply_;
};

TEST_P(SaveDialogTest, AsksBeforeReplacingAnExistingFileAndAnswersThePathOnlyOnYes) {
  const SaveCase& save = GetParam();
  const fs::path existing = folder_ / save.file;
  std::ofstream(existing, std::ios::binary) << "the text that was there\n";
  Json options = save.options;
  if (options.contains("defaultPath") && !save.picks_folder)
    options["defaultPath"] = existing.string();

  ask_for_save_path(options);
  GtkWindow* chooser = nullptr;
  ASSERT_TRUE(run_until(
      [&] { return (chooser = shown_window(GTK_TYPE_FILE_CHOOSER_DIALOG)) != nullptr; }, 1min))
      << "no save chooser showed";
  if (save.picks_folder)
    gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(chooser), folder_.c_str());
  if (!options.contains("defaultPath"))
    gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(chooser), save.file);
  const auto chosen = [&] {
    gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser));
    const bool same = path != nullptr && existing == path;
    g_free(path);
    return same;
  };
  ASSERT_TRUE(run_until(chosen, 1min)) << "the chooser does not point at " << existing;

  {
    // No: the chooser stays open for another name, and the page has no answer yet.
    QuestionAnswerer no(chooser, GTK_RESPONSE_CANCEL);
    press(chooser, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(run_until([&] { return no.answered() || reply_.has_value(); }, 1min))
        << "neither a question nor an answer came";
    ASSERT_TRUE(no.answered()) << "the chooser answered " << *reply_ << " without asking";
    EXPECT_NE(no.question().find(save.file), std::string::npos) << no.question();
    run_until([&] { return reply_.has_value(); }, 300ms);
    EXPECT_FALSE(reply_.has_value()) << *reply_;
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(chooser)));
  }

  {
    // Yes: the page gets the path, and writing there is left to it.
    QuestionAnswerer yes(chooser, GTK_RESPONSE_ACCEPT);
    press(chooser, GTK_RESPONSE_ACCEPT);
    ASSERT_TRUE(run_until([&] { return reply_.has_value(); }, 1min)) << "no answer came";
    EXPECT_TRUE(yes.answered());
    EXPECT_EQ(Json::parse(*reply_), (Json{{"ok", existing.string()}}));
  }
  EXPECT_EQ(read_file(existing), "the text that was there\n");
}

// The dialogs as the page opens them (web/base/fileDialogs.ts): Save As
// proposes the document's path, the HTML export nothing, the PDF export a
// file name without a folder.
const Json kMarkdownFilter = {{"name", "Markdown"}, {"extensions", {"md", "markdown", "txt"}}};
INSTANTIATE_TEST_SUITE_P(
    SavesAndExports, SaveDialogTest,
    ::testing::Values(
        SaveCase{"SaveAs",
                 "notes.md",
                 {{"title", "Save As"},
                  {"filters", Json::array({kMarkdownFilter})},
                  {"defaultPath", ""}},
                 false},
        SaveCase{"HtmlExport",
                 "notes.html",
                 {{"title", "Export HTML"},
                  {"filters", Json::array({{{"name", "HTML"}, {"extensions", {"html"}}}})}},
                 true},
        SaveCase{"PdfExport",
                 "notes.pdf",
                 {{"title", "Export PDF"},
                  {"filters", Json::array({{{"name", "PDF"}, {"extensions", {"pdf"}}}})},
                  {"defaultPath", "notes.pdf"}},
                 true}),
    [](const ::testing::TestParamInfo<SaveCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlane::shell
