// Which platform commands each window's page may call.
#include "config/capabilities.h"

#include <gtest/gtest.h>

#include "config/app_config.h"

namespace vorlane::config {
namespace {

struct PluginCase {
  const char* label;
  const char* command;
  bool allowed;
};

TEST(CapabilitiesTest, PluginCommandsFollowEachWindowsList) {
  const PluginCase cases[] = {
      {"main", "plugin:window|minimize", true},
      {"main", "plugin:window|start_dragging", true},
      {"main", "plugin:window|toggle_maximize", true},
      {"main", "plugin:dialog|open", true},
      {"main", "plugin:clipboard-manager|write_text", true},
      {"main", "plugin:clipboard-manager|read_image", true},
      {"main", "plugin:clipboard-manager|read_files", false},
      {"main", "plugin:opener|open_url", true},
      {"main", "plugin:app|version", true},
      {"main", "plugin:app|shell_version", true},
      {"main", "plugin:os|platform", true},
      {"main", "plugin:updater|check", true},
      {"main", "plugin:updater|schedule_checks", true},
      {"main", "plugin:window|set_size", false},
      {"main", "plugin:shell|execute", false},
      {"main", "plugin:window", false},
      {"main", "window|minimize", false},
      {"visual-preview-3", "plugin:window|close", true},
      {"visual-preview-3", "plugin:window|is_fullscreen", true},
      {"visual-preview-3", "plugin:window|set_fullscreen", true},
      {"visual-preview-3", "plugin:window|minimize", false},
      {"visual-preview-3", "plugin:clipboard-manager|write_text", false},
      {"visual-preview-3", "plugin:clipboard-manager|read_image", false},
      {"visual-preview-3", "plugin:dialog|open", false},
      {"visual-preview-3", "plugin:menu|popup", false},
      {"pdf-export-1", "plugin:window|close", false},
      {"pdf-export-1", "plugin:app|version", false},
      {"mainx", "plugin:window|minimize", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plugin_command_allowed(c.label, c.command), c.allowed) << c.label << " " << c.command;
}

TEST(CapabilitiesTest, ContentSecurityPolicyKeepsItsDirectiveOrder) {
  const std::string csp = content_security_policy();
  const char* directives[] = {"default-src 'self'",
                              "img-src",
                              "media-src",
                              "style-src 'self' 'unsafe-inline'",
                              "font-src 'self' data:",
                              "script-src 'self'",
                              "connect-src"};
  std::size_t last = 0;
  for (const char* directive : directives) {
    auto at = csp.find(directive);
    ASSERT_NE(at, std::string::npos) << directive;
    EXPECT_GE(at, last) << directive;
    last = at;
  }
  EXPECT_NE(csp.find("img-src 'self' asset: asset://localhost https: data: blob:"),
            std::string::npos);
  EXPECT_EQ(csp.find("http:"), std::string::npos) << "plain http pictures must stay blocked";
}

}  // namespace
}  // namespace vorlane::config
