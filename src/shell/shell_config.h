// The fixed configuration as the shell uses it: identity, the main window,
// the content-security policy and the embedded page. Built once at start-up
// on a thread of its own with an 8 MiB stack, then read-only.
#pragma once

#include <memory>
#include <string>

#include "config/app_config.h"
#include "shell/asset_store.h"

namespace vorlane::shell {

struct ShellConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  config::WindowConfig main_window;
  std::string content_security_policy;
  std::unique_ptr<AssetStore> assets;
};

// Builds the configuration. Throws only when memory runs out.
std::unique_ptr<ShellConfig> build_generated_context();

// Runs build_generated_context on a new thread whose stack is 8 MiB and
// joins it at once. Ends the process (status 101) with
// "unable to create thread with 8MiB stack: <error>" when the thread cannot
// start, and with "failed to create the generated configuration: <reason>"
// when the build fails.
std::unique_ptr<ShellConfig> build_config_on_config_thread();

}  // namespace vorlane::shell
