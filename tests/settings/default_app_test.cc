// The default Markdown application: a valid desktop entry for the running
// program, installed once, and GIO's default for text/markdown.
#include "settings/default_app.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Runs desktop-file-validate; "" when the file passes, else its output.
std::string validate(const std::string& path) {
  const std::string command = "desktop-file-validate '" + path + "' 2>&1";
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return "cannot run desktop-file-validate";
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  const int status = ::pclose(pipe);
  return status == 0 ? std::string() : output + " (status " + std::to_string(status) + ")";
}

TEST(DesktopEntryTest, QuotesAnyExecutablePathValidly) {
  testing::TempDir temp;
  struct Case {
    std::string executable;
    std::string exec_line;
  };
  const Case cases[] = {
      {"/usr/bin/vorlane", "Exec=\"/usr/bin/vorlane\" %f\n"},
      {"/opt/My Apps/vor\"lane$%\\x`",
       "Exec=\"/opt/My Apps/vor\\\\\"lane\\\\$%%\\\\\\\\x\\\\`\" %f\n"},
  };
  for (const auto& c : cases) {
    const std::string text = settings::desktop_entry_text(c.executable);
    EXPECT_NE(text.find(c.exec_line), std::string::npos) << text;
    EXPECT_NE(text.find("\nMimeType=text/markdown;\n"), std::string::npos);
    const std::string path = temp.file(settings::kDesktopEntryId);
    std::ofstream(path) << text;
    EXPECT_EQ(validate(path), "") << c.executable;
  }
}

// Changes the user's desktop configuration: only inside the throw-away home
// that scripts/run-native-tests.sh sets up.
TEST(DefaultAppTest, InstallsTheEntryOnceAndBecomesTheMarkdownDefault) {
  const char* test_home = std::getenv("VORLANE_TEST_HOME");
  const char* data_home = std::getenv("XDG_DATA_HOME");
  const char* config_home = std::getenv("XDG_CONFIG_HOME");
  if (test_home == nullptr || data_home == nullptr || config_home == nullptr ||
      std::string(data_home).rfind(test_home, 0) != 0 ||
      std::string(config_home).rfind(test_home, 0) != 0)
    GTEST_SKIP() << "needs the throw-away home of scripts/run-native-tests.sh";

  const std::string entry = std::string(data_home) + "/applications/" + settings::kDesktopEntryId;
  fs::remove(entry);
  // GIO has scanned the desktop entries before (as the opener does in the
  // running program), so the new entry reaches its cache only later.
  if (GAppInfo* before = g_app_info_get_default_for_type("text/markdown", FALSE))
    g_object_unref(before);
  CommandHarness harness;
  auto reply = harness.call("configure_markdown_default_app", Json::object());
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, Json("configured"));

  const std::string text = read_bytes(entry);
  EXPECT_EQ(text, settings::desktop_entry_text(fs::read_symlink("/proc/self/exe").string()));
  EXPECT_EQ(validate(entry), "");

  GAppInfo* app = g_app_info_get_default_for_type("text/markdown", FALSE);
  ASSERT_NE(app, nullptr);
  EXPECT_STREQ(g_app_info_get_id(app), settings::kDesktopEntryId);
  g_object_unref(app);

  // An entry already there is left as it is.
  std::ofstream(entry, std::ios::app) << "# kept\n";
  ASSERT_TRUE(harness.call("configure_markdown_default_app", Json::object()).ok());
  EXPECT_EQ(read_bytes(entry), text + "# kept\n");
}

}  // namespace
}  // namespace vorlane
