#include "export/page_margins.h"

#include <cctype>
#include <charconv>
#include <string>

#include "base/json.h"

namespace vorlane {
namespace {

constexpr std::string_view kScript = R"js((() => {
  const found = {};
  // A canvas writes any CSS colour as "#rrggbb" or "rgba(...)"; a text it
  // does not take as a colour leaves its fill unchanged.
  const canvas = document.createElement('canvas').getContext('2d');
  const colour = (text) => {
    if (!canvas) return text;
    canvas.fillStyle = '#000000';
    canvas.fillStyle = text;
    const first = canvas.fillStyle;
    canvas.fillStyle = '#ffffff';
    canvas.fillStyle = text;
    return first === canvas.fillStyle ? first : '';
  };
  const visit = (rules) => {
    for (const rule of rules) {
      if (rule instanceof CSSPageRule) {
        for (const side of ['top', 'right', 'bottom', 'left']) {
          const value = rule.style.getPropertyValue('margin-' + side).trim();
          if (value) found[side] = value;
        }
        const background = rule.style.getPropertyValue('background-color').trim();
        if (background) found.background = colour(background);
      } else if (rule instanceof CSSMediaRule) {
        const media = rule.media.mediaText;
        if (!media || /\b(print|all)\b/i.test(media)) visit(rule.cssRules);
      }
    }
  };
  for (const sheet of document.styleSheets) {
    try {
      visit(sheet.cssRules);
    } catch (e) {}
  }
  return JSON.stringify(found);
})())js";

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

std::string_view page_sheet_script() { return kScript; }

std::optional<double> css_length_in_mm(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
    text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
    text.remove_suffix(1);
  double number = 0;
  const char* end = text.data() + text.size();
  auto [unit_start, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || number < 0) return std::nullopt;
  const std::string unit = lower(std::string_view(unit_start, end - unit_start));
  struct Unit {
    const char* name;
    double mm;
  };
  static constexpr Unit kUnits[] = {{"mm", 1},          {"cm", 10},          {"q", 0.25},
                                    {"in", 25.4},       {"pt", 25.4 / 72.0}, {"pc", 25.4 / 6.0},
                                    {"px", 25.4 / 96.0}};
  if (unit.empty()) return number == 0 ? std::optional<double>(0) : std::nullopt;
  for (const Unit& known : kUnits)
    if (unit == known.name) return number * known.mm;
  return std::nullopt;
}

PageMargins page_margins_from_script_answer(std::string_view json) {
  PageMargins margins;
  Json answer = Json::parse(json, nullptr, false);
  if (!answer.is_object()) return margins;
  auto side = [&answer](const char* name) -> std::optional<double> {
    auto found = answer.find(name);
    if (found == answer.end() || !found->is_string()) return std::nullopt;
    return css_length_in_mm(found->get<std::string>());
  };
  margins.top = side("top");
  margins.right = side("right");
  margins.bottom = side("bottom");
  margins.left = side("left");
  return margins;
}

std::string page_background_from_script_answer(std::string_view json) {
  Json answer = Json::parse(json, nullptr, false);
  if (!answer.is_object()) return "";
  auto found = answer.find("background");
  if (found == answer.end() || !found->is_string()) return "";
  return found->get<std::string>();
}

}  // namespace vorlane
