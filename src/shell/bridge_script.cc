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
// Where bridge.js says whether pages are composited, inside a string literal.
constexpr std::string_view kCompositingPlaceholder = "__VORLANE_COMPOSITING__";
// Where bridge.js holds the length of a text's pieces, inside a string literal.
constexpr std::string_view kPieceLengthPlaceholder = "__VORLANE_PIECE_LENGTH__";

// Where startup_probe.js holds how long to hold the first frame, in a string literal.
constexpr std::string_view kProbeHoldPlaceholder = "__VORLANE_PROBE_HOLD_MS__";

// Replaces the one `placeholder` in `script` with `value`; a build that lost
// it must not start (the bridge would not say what the shell decided).
void fill_placeholder(std::string& script, std::string_view placeholder, std::string_view value) {
  const auto at = script.find(placeholder);
  if (at == std::string::npos)
    g_error("the page script has no %.*s placeholder", static_cast<int>(placeholder.size()),
            placeholder.data());
  script.replace(at, placeholder.size(), value);
}

}  // namespace

std::string bridge_script(std::string_view page_token, bool accelerated_compositing,
                          std::size_t piece_length) {
  std::string script(page_scripts::bridge_js);
  // A bridge without its token could send nothing the shell accepts.
  fill_placeholder(script, kTokenPlaceholder, page_token);
  fill_placeholder(script, kCompositingPlaceholder, accelerated_compositing ? "on" : "off");
  fill_placeholder(script, kPieceLengthPlaceholder, std::to_string(piece_length));
  return script;
}

std::string_view drag_region_script() { return page_scripts::drag_region_js; }

std::string_view opener_link_script() { return page_scripts::opener_links_js; }

std::string startup_probe_script(unsigned hold_ms) {
  std::string script(page_scripts::startup_probe_js);
  fill_placeholder(script, kProbeHoldPlaceholder, std::to_string(hold_ms));
  return script;
}

}  // namespace vorlane::shell
