#include "shell/shell_config.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "base/os_error.h"

namespace vorlane::shell {
namespace {

constexpr std::size_t kConfigThreadStack = 8 * 1024 * 1024;
// The status a failed start-up ends with, as for any other fatal start-up
// fault of the shell.
constexpr int kStartupFailureStatus = 101;

struct ConfigJob {
  std::unique_ptr<ShellConfig> config;
  std::string failure;
};

void* config_thread_main(void* data) {
  auto* job = static_cast<ConfigJob*>(data);
  try {
    job->config = build_generated_context();
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

[[noreturn]] void fail(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::exit(kStartupFailureStatus);
}

}  // namespace

std::unique_ptr<ShellConfig> build_generated_context() {
  auto config = std::make_unique<ShellConfig>();
  config->product_name = std::string(config::kProductName);
  config->version = std::string(config::kVersion);
  config->identifier = std::string(config::kIdentifier);
  config->main_window = config::kMainWindow;
  config->content_security_policy = config::content_security_policy();
  config->assets = std::make_unique<AssetStore>(kEmbeddedAssets, kEmbeddedAssetCount);
  if (!config->assets->contains(config->main_window.page))
    throw std::runtime_error("the embedded page has no " + std::string(config->main_window.page));
  return config;
}

std::unique_ptr<ShellConfig> build_config_on_config_thread() {
  pthread_attr_t attributes;
  if (int rc = pthread_attr_init(&attributes); rc != 0)
    fail("unable to create thread with 8MiB stack: " + os_error_text(rc));
  if (int rc = pthread_attr_setstacksize(&attributes, kConfigThreadStack); rc != 0) {
    pthread_attr_destroy(&attributes);
    fail("unable to create thread with 8MiB stack: " + os_error_text(rc));
  }

  ConfigJob job;
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, &config_thread_main, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) fail("unable to create thread with 8MiB stack: " + os_error_text(rc));
  pthread_setname_np(thread, "vorlane-config");
  if (int join_rc = pthread_join(thread, nullptr); join_rc != 0)
    fail("failed to create the generated configuration: " + os_error_text(join_rc));

  if (!job.config) fail("failed to create the generated configuration: " + job.failure);
  return std::move(job.config);
}

}  // namespace vorlane::shell
