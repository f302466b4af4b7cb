// The margins and the sheet colour a printed page asks for in its own
// stylesheet (its `@page` rules), read so that the sheet the page is
// printed on gets them: WebKit lays out each page inside the print
// operation's margins, never reads `@page` margins itself and paints
// nothing outside them (export/sheet_background.h fills the rest).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// One margin per side in millimetres; a side the page does not set stays
// std::nullopt (the sheet's default is kept).
struct PageMargins {
  std::optional<double> top;
  std::optional<double> right;
  std::optional<double> bottom;
  std::optional<double> left;

  bool operator==(const PageMargins&) const = default;
};

// The script the export window runs on the loaded page (in a world of its
// own, page scripts being off): it answers a JSON object with the CSS text
// of each margin side and of the background colour the page's `@page`
// rules set, top level or inside an `@media` rule for print, the last rule
// winning, e.g. {"top":"14mm","right":"15mm","background":"#181a1f"}. The
// colour is written as "#rrggbb" or "rgba(...)" whatever form the page
// used; one that is no colour is answered as "".
std::string_view page_sheet_script();

// The margins of the script's answer `json`. A side whose length is not an
// absolute CSS length (mm, cm, Q, in, pt, pc, px, or a bare 0) or is
// negative is left unset; an answer that is not a JSON object gives no
// margins at all.
PageMargins page_margins_from_script_answer(std::string_view json);

// The background colour of the script's answer `json` as its CSS text;
// "" when the answer names none or is not a JSON object.
std::string page_background_from_script_answer(std::string_view json);

// `text` as millimetres when it is an absolute CSS length, else nullopt.
std::optional<double> css_length_in_mm(std::string_view text);

}  // namespace vorlane
