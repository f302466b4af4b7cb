// A private X server and a scratch folder for a GTK test program: GTK
// starts on the test's own display, and the XDG folders it is told to keep
// inside the scratch folder (GLib reads them once, so they are set before
// GTK starts), so nothing of the person running the tests is read or
// written. One per test program, shared by its tests.
#pragma once

#include <gtk/gtk.h>
#include <stdlib.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <system_error>
#include <utility>

#include "gtk/private_display.h"

namespace vorlane::testing {

class PrivateDesktop {
 public:
  // `name` tells the scratch folders of different test programs apart;
  // each of `xdg_folders` is an environment variable and the sub-folder of
  // the scratch folder it is set to. `ready` stays false when Xvfb or GTK
  // could not start (the tests then skip).
  PrivateDesktop(const std::string& name,
                 std::initializer_list<std::pair<const char*, const char*>> xdg_folders) {
    if (display.name().empty()) return;
    setenv("DISPLAY", display.name().c_str(), 1);
    std::string pattern = "/tmp/vorlane-" + name + "-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    for (const auto& [variable, sub_folder] : xdg_folders)
      setenv(variable, (folder / sub_folder).c_str(), 1);
    ready = gtk_init_check(nullptr, nullptr);
  }
  ~PrivateDesktop() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
  PrivateDesktop(const PrivateDesktop&) = delete;
  PrivateDesktop& operator=(const PrivateDesktop&) = delete;

  PrivateDisplay display;
  std::filesystem::path folder;
  bool ready = false;
};

}  // namespace vorlane::testing
