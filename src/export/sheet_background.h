// Filling every sheet of a printed PDF with the page's background colour.
//
// WebKit paints a page only inside the print operation's margins, so the
// margins of each sheet stay paper white. A page that asks for a coloured
// sheet (its `@page` background: a dark theme, a tinted paper) gets the
// whole sheet filled with that colour beneath what WebKit printed, so every
// sheet keeps its margins and the colour still reaches the edge.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// An opaque colour, one byte per channel.
struct SheetColour {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;

  bool operator==(const SheetColour&) const = default;
};

// The colour a CSS colour text gives on white paper: "#rgb", "#rrggbb",
// "rgb(r, g, b)" or "rgba(r, g, b, a)" (the forms a canvas or a computed
// style writes), case and spaces aside. A colour with an alpha below 1 is
// blended over white. std::nullopt for a fully transparent colour (nothing
// to paint) and for any text it cannot read (names such as "red" included).
std::optional<SheetColour> sheet_colour_from_css(std::string_view text);

// Rewrites the PDF file at `path` so that each page is first filled with
// `colour` over its whole media box, then drawn as before (text, links and
// everything else kept). The new file is written beside `path` and renamed
// over it, so on failure `path` is unchanged. Errors: the PDF reader's or
// writer's text for a file it cannot read or write, or the operating
// system's text of the failed step.
Status paint_sheet_background(const std::string& path, SheetColour colour);

}  // namespace vorlane
