// The scripts the shell injects into its pages at document start, before
// any page script runs.
#pragma once

#include <string_view>

namespace vorlane::shell {

// Defines window.__VORLANE__ (platform, invoke, listen, Channel,
// convertFileSrc and the shell's __emit/__channel entry points) on top of
// the "vorlane" script message handler. docs/architecture.md describes it.
std::string_view bridge_script();

// Turns a primary-button press inside an element carrying
// data-vorlane-drag-region (nearest carrier's value not "false") into a
// window move, and a double press into maximize/restore.
std::string_view drag_region_script();

// The opener's link handling: a primary click without Meta or Alt on a
// link whose target is "_blank", or with Ctrl or Shift held, and whose
// scheme is http, https, mailto or tel, opens the address with the
// desktop's handler instead of navigating the page.
std::string_view opener_link_script();

// Reports the page's "vorlane:first-frame" performance mark to the
// "vorlaneProbe" handler (start-up measurement only).
std::string_view startup_probe_script();

}  // namespace vorlane::shell
