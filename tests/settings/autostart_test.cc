// Start at login: the autostart entry is valid for any executable path,
// starts exactly that file with no argument, and is read back as the
// desktops switch it off.
#include "settings/autostart.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

std::string read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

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

// The argument vector a desktop would run for the entry's Exec key.
std::vector<std::string> exec_arguments(const std::string& entry_path) {
  GKeyFile* file = g_key_file_new();
  std::vector<std::string> arguments;
  if (g_key_file_load_from_file(file, entry_path.c_str(), G_KEY_FILE_NONE, nullptr)) {
    // g_key_file_get_string undoes the string escapes; then "%%" is a
    // percent sign and the rest is shell-like quoting.
    char* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", nullptr);
    std::string line = exec != nullptr ? exec : "";
    g_free(exec);
    std::string unescaped;
    for (std::size_t i = 0; i < line.size(); ++i) {
      unescaped += line[i];
      if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%') ++i;
    }
    int argc = 0;
    char** argv = nullptr;
    if (g_shell_parse_argv(unescaped.c_str(), &argc, &argv, nullptr)) {
      for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i]);
      g_strfreev(argv);
    }
  }
  g_key_file_free(file);
  return arguments;
}

TEST(AutostartTest, EnableWritesAValidEntryForTheExactExecutable) {
  for (const std::string& executable :
       {std::string("/usr/bin/vorlane"), std::string("/home/a b/100% \"sure\"/vor$lane`x\\y")}) {
    TempDir config;
    ASSERT_TRUE(settings::enable_autostart(config.path().string(), executable).ok());
    const std::string path = settings::autostart_entry_path(config.path().string());
    EXPECT_EQ(path, config.file("autostart/com.vorlane.desktop.desktop"));
    EXPECT_EQ(validate(path), "") << executable;
    EXPECT_EQ(exec_arguments(path), std::vector<std::string>{executable});
    EXPECT_EQ(read_bytes(path).find("%f"), std::string::npos) << "no file argument";
    EXPECT_EQ(*settings::autostart_enabled(config.path().string()), true);
  }
}

TEST(AutostartTest, EnabledUnlessMissingOrSwitchedOff) {
  struct Row {
    const char* name;
    const char* text;  // nullptr: no entry
    bool enabled;
  };
  const Row rows[] = {
      {"no entry", nullptr, false},
      {"plain entry", "[Desktop Entry]\nType=Application\nExec=vorlane\n", true},
      {"hidden", "[Desktop Entry]\nType=Application\nHidden=true\n", false},
      {"hidden false", "[Desktop Entry]\nHidden=false\n", true},
      {"gnome switched off", "[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"gnome switched on", "[Desktop Entry]\nX-GNOME-Autostart-enabled=true\n", true},
      {"spaces around", "[Desktop Entry]\nHidden = true\n", false},
      {"another group", "[Desktop Entry]\nExec=v\n[Desktop Action x]\nHidden=true\n", true},
  };
  for (const Row& row : rows) {
    TempDir config;
    if (row.text != nullptr) {
      fs::create_directories(config.path() / "autostart");
      std::ofstream(settings::autostart_entry_path(config.path().string())) << row.text;
    }
    auto enabled = settings::autostart_enabled(config.path().string());
    ASSERT_TRUE(enabled.ok()) << row.name << ": " << enabled.error();
    EXPECT_EQ(*enabled, row.enabled) << row.name;
  }
}

TEST(AutostartTest, DisableRemovesTheEntryAndMayRepeat) {
  TempDir config;
  const std::string home = config.path().string();
  ASSERT_TRUE(settings::enable_autostart(home, "/usr/bin/vorlane").ok());
  ASSERT_TRUE(settings::disable_autostart(home).ok());
  EXPECT_FALSE(fs::exists(settings::autostart_entry_path(home)));
  EXPECT_EQ(*settings::autostart_enabled(home), false);
  EXPECT_TRUE(settings::disable_autostart(home).ok());
}

TEST(AutostartTest, RefusesAPathWithALineBreak) {
  TempDir config;
  EXPECT_FALSE(settings::enable_autostart(config.path().string(), "/tmp/a\nHidden=true").ok());
  EXPECT_FALSE(fs::exists(settings::autostart_entry_path(config.path().string())));
}

}  // namespace
}  // namespace vorlane
