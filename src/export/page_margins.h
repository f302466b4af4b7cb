// The margins a printed page asks for in its own stylesheet (its `@page`
// rules), read so that the sheet the page is printed on gets them: WebKit
// lays out each page inside the print operation's margins and never reads
// `@page` margins itself.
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
// of each margin side the page's `@page` rules set, top level or inside
// an `@media` rule for print, the last rule winning, e.g.
// {"top":"14mm","right":"15mm"}.
std::string_view page_margins_script();

// The margins of the script's answer `json`. A side whose length is not an
// absolute CSS length (mm, cm, Q, in, pt, pc, px, or a bare 0) or is
// negative is left unset; an answer that is not a JSON object gives no
// margins at all.
PageMargins page_margins_from_script_answer(std::string_view json);

// `text` as millimetres when it is an absolute CSS length, else nullopt.
std::optional<double> css_length_in_mm(std::string_view text);

}  // namespace vorlane
