#include "shell/web_context.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "shell/schemes.h"

namespace vorlane::shell {

GObjectPtr<WebKitWebContext> create_web_context(ShellConfig& config, bool allow_automation,
                                                PagePostHandler post_handler) {
  GChars data_dir(g_build_filename(g_get_user_data_dir(), config.identifier.c_str(), nullptr));
  GChars cache_dir(g_build_filename(g_get_user_cache_dir(), config.identifier.c_str(), nullptr));
  // A persistent (not ephemeral) manager: the page keeps its bootstrap
  // theme and older settings in local storage between runs.
  GObjectPtr<WebKitWebsiteDataManager> data_manager =
      GObjectPtr<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new(
          "base-data-directory", data_dir.get(), "base-cache-directory", cache_dir.get(), nullptr));
  // The web processes keep WebKit's own memory release. Every 30 seconds
  // WebKit reads a web process's memory (all of /proc/self/smaps, so the
  // check costs by mappings and resident pages) against a limit, the
  // machine's memory up to 3 GiB: past a third of it the process drops its
  // font, glyph and style caches and free allocator pages, past half its
  // compiled script code too, and collects garbage. Both were measured
  // lower for this window's one long-lived page and left where WebKit puts
  // them. The cheap release at every check from 32 MB kept 3-5 MB less
  // (1 MB document open: 91 against 94 MB of the web process's own memory)
  // but cost an idle window a quarter more processor time (1.47 against
  // 1.21 times the minimal WebKitGTK window's, and 1.27 against 1.02 on the
  // welcome page). The strict release at every check took the web process
  // from 91 to 70 MB, mostly compiled code (its machine code 3.9 to
  // 0.2 MB, while a whole-heap collection found about 2 MB of garbage), but
  // the first key typed after it took 95-127 ms to its frame against
  // 48-79 ms, at 10 KB and 5 MB alike: a writer typing through a check would
  // pay that every 30 seconds. WebKit offers no way to ask for a release
  // once, e.g. after the window has been idle, and fixes the thresholds
  // when the web context is made. The script engine's own options set in
  // the web process's environment (no top compiler tier, slower heap
  // growth, whole-heap collections) moved the idle web process by 2 MB at
  // most, so none is set.
  GObjectPtr<WebKitWebContext> context = GObjectPtr<WebKitWebContext>::adopt(WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data_manager.get(), nullptr)));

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
