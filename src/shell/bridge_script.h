// The scripts the shell injects into its pages at document start, before
// any page script runs. Their sources are the JavaScript files in
// src/shell/bridge/, compiled into the program at build time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane::shell {

// Defines window.__VORLANE__ (platform, acceleratedCompositing, invoke,
// listen, Channel, convertFileSrc and the shell's __emit/__channel entry
// points) on top of the "vorlane" script message handler, every message
// starting with `page_token` (bridge.js). `accelerated_compositing` is false
// where the web views draw without it, so the page can keep motion still.
// Strings longer than `piece_length` UTF-16 code units travel in pieces
// (logic/bridge_texts.h). docs/shell.md describes it.
std::string bridge_script(std::string_view page_token, bool accelerated_compositing,
                          std::size_t piece_length);

// Turns a primary-button press inside an element carrying
// data-vorlane-drag-region (nearest carrier's value not "false") into a
// window move, and a double press into maximize/restore (drag_region.js).
std::string_view drag_region_script();

// The opener's link handling: a user's primary click without Meta or Alt
// on a link whose target is "_blank", or with Ctrl or Shift held, and whose
// scheme is http, https, mailto or tel, opens the address with the
// desktop's handler instead of navigating the page (opener_links.js).
std::string_view opener_link_script();

// Reports the page's "vorlane:" performance marks to the "vorlaneProbe"
// handler (start-up measurement only; startup_probe.js); with `hold_ms`
// above 0 the page then keeps its first frame on screen that long.
std::string startup_probe_script(unsigned hold_ms);

}  // namespace vorlane::shell
