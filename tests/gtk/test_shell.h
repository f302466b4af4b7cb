// The shell of a GTK test program, made ready as the program makes its own:
// its state, its dispatcher and the generated configuration, then the main
// window the page's calls come from.
#pragma once

#include <memory>

#include "core/app_state.h"
#include "shell/app_window.h"
#include "shell/shell.h"
#include "shell/shell_config.h"

namespace vorlane::testing {

// Gives `shell` a fresh AppState, its dispatcher and the program's generated
// configuration. Plugins are registered before this, as at start-up.
inline void start_test_shell(shell::Shell& shell) {
  shell.manage_state(std::make_unique<AppState>());
  shell.install_dispatcher();
  shell.set_config(shell::build_generated_context());
}

// Adds the main window ("main", titled "Vorlane") to `shell` and answers it;
// null when the shell refused it.
inline shell::AppWindow* add_main_window(shell::Shell& shell) {
  shell::WindowOptions main;
  main.label = "main";
  main.title = "Vorlane";
  auto window = std::make_unique<shell::AppWindow>(shell, main);
  shell::AppWindow* added = window.get();
  return shell.windows().add(std::move(window)) ? added : nullptr;
}

}  // namespace vorlane::testing
