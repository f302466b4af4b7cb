#include "shell/bridge_script.h"

#include <glib.h>

namespace vorlane::shell {
namespace page_scripts {

// Defined by the files the build generates from src/shell/bridge/*.js.
extern const std::string_view bridge_js;
extern const std::string_view drag_region_js;
extern const std::string_view opener_links_js;
extern const std::string_view startup_probe_js;

}  // namespace page_scripts

namespace {

// Where bridge.js holds the page's token, inside a string literal.
constexpr std::string_view kTokenPlaceholder = "__VORLANE_PAGE_TOKEN__";

}  // namespace

std::string bridge_script(std::string_view page_token) {
  std::string script(page_scripts::bridge_js);
  const auto at = script.find(kTokenPlaceholder);
  // A bridge without its token could send nothing the shell accepts: a
  // build that lost the placeholder must not start.
  if (at == std::string::npos) g_error("the bridge script has no page token placeholder");
  script.replace(at, kTokenPlaceholder.size(), page_token);
  return script;
}

std::string_view drag_region_script() { return page_scripts::drag_region_js; }

std::string_view opener_link_script() { return page_scripts::opener_links_js; }

std::string_view startup_probe_script() { return page_scripts::startup_probe_js; }

}  // namespace vorlane::shell
