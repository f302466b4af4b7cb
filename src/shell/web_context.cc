#include "shell/web_context.h"

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "shell/logic/memory_release.h"
#include "shell/schemes.h"

namespace vorlane::shell {

namespace {

// The machine's memory in MiB; 0 when the system does not say.
std::uint64_t physical_megabytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page_size = ::sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return 0;
  return static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size) >> 20;
}

}  // namespace

GObjectPtr<WebKitWebContext> create_web_context(ShellConfig& config, bool allow_automation,
                                                PagePostHandler post_handler) {
  GChars data_dir(g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr));
  GChars cache_dir(g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr));
  // A persistent (not ephemeral) manager: the page keeps its bootstrap
  // theme and older settings in local storage between runs.
  GObjectPtr<WebKitWebsiteDataManager> data_manager =
      GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
          "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  // WebKit's cheap release of caches and free pages runs in the web
  // processes at every check once they hold more than a few dozen megabytes
  // (shell/logic/memory_release.h).
  const MemoryReleaseThresholds thresholds = web_process_release_thresholds(physical_megabytes());
  WebKitMemoryPressureSettings* release = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(release, thresholds.limit_megabytes);
  // WebKit refuses each threshold that is not on its side of the other one
  // already set (its defaults: a third and a half), so the lower one goes
  // first: a strict fraction under a third set first would be dropped with
  // only a warning.
  webkit_memory_pressure_settings_set_conservative_threshold(release,
                                                             thresholds.conservative_fraction);
  webkit_memory_pressure_settings_set_strict_threshold(release, thresholds.strict_fraction);
  GObjectPtr<WebKitWebContext> context = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(),
                   "memory-pressure-settings", release, nullptr)));
  webkit_memory_pressure_settings_free(release);

  // Everything is served from memory or local files: no HTTP cache to fill.
  webkit_web_context_set_cache_model(context.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_schemes(context.get(), *config.assets, config.content_security_policy,
                   std::move(post_handler));
  if (allow_automation) webkit_web_context_set_automation_allowed(context.get(), TRUE);
  return context;
}

bool gpu_render_node_present() {
  std::error_code error;
  for (std::filesystem::directory_iterator it("/dev/dri", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

GObjectPtr<WebKitSettings> create_web_settings(bool gpu_present, bool developer_extras) {
  GObjectPtr<WebKitSettings> settings = GObjectPtr<WebKitSettings>::adopt(webkit_settings_new());
  WebKitSettings* s = settings.get();
  // The editor's copy and paste commands run from page code.
  webkit_settings_set_javascript_can_access_clipboard(s, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(s, FALSE);
  webkit_settings_set_enable_developer_extras(s, developer_extras ? TRUE : FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(s, FALSE);
  webkit_settings_set_enable_media_stream(s, FALSE);
  webkit_settings_set_enable_webaudio(s, FALSE);
  webkit_settings_set_enable_html5_local_storage(s, TRUE);
  webkit_settings_set_default_charset(s, "utf-8");
  if (!gpu_present)
    webkit_settings_set_hardware_acceleration_policy(s, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

GObjectPtr<WebKitSettings> create_export_web_settings(bool gpu_present) {
  GObjectPtr<WebKitSettings> settings = create_web_settings(gpu_present);
  WebKitSettings* s = settings.get();
  webkit_settings_set_enable_javascript_markup(s, FALSE);
  webkit_settings_set_javascript_can_access_clipboard(s, FALSE);
  webkit_settings_set_print_backgrounds(s, TRUE);
  return settings;
}

}  // namespace vorlane::shell
