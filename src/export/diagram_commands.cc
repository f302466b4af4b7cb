// The export module's command that draws an HTML export's diagrams on
// several cores: draw_diagrams.
#include <algorithm>
#include <cmath>
#include <thread>

#include "core/command_bodies.h"
#include "export/diagram_drawing.h"

namespace vorlane::commands {
namespace {

// The `diagrams` argument: [{id, source}].
std::vector<DiagramSource> decode_diagram_sources(const Args& args) {
  return args.decode("diagrams", [](const Json& value) {
    if (!value.is_array())
      throw DecodeError("invalid type: " + describe_json_value(value) + ", expected a sequence");
    std::vector<DiagramSource> diagrams;
    diagrams.reserve(value.size());
    for (const Json& item : value) {
      RecordReader record(item, "DiagramSource", {"id", "source"});
      DiagramSource diagram{record.string("id"), record.string("source")};
      // The views take each text whole, as a C string: one holding a NUL
      // would be drawn cut short.
      for (const std::string* text : {&diagram.id, &diagram.source})
        if (text->find('\0') != std::string::npos)
          throw DecodeError("a diagram's id or source holds a NUL character");
      diagrams.push_back(std::move(diagram));
    }
    return diagrams;
  });
}

}  // namespace

Reply draw_diagrams(CommandContext& context, const Args& args) {
  DiagramDrawingRequest request;
  request.diagrams = decode_diagram_sources(args);
  request.theme = args.decode("theme", [](const Json& value) {
    std::string theme = decode_string(value);
    if (!is_diagram_theme(theme))
      throw DecodeError("unknown variant `" + theme +
                        "`, expected one of `default`, `dark`, `neutral`");
    return theme;
  });
  const double width = args.decode("width", [](const Json& value) { return decode_f64(value); });
  // A page narrower than a phone or wider than any screen is taken at the
  // nearest sensible width; a Gantt chart is drawn to it.
  request.width = std::isfinite(width) ? static_cast<int>(std::clamp(width, 100.0, 10000.0)) : 800;
  request.caller_label = context.window_label;
  // A page that passes `onDrawn` takes each drawing as soon as it is made,
  // so it can place the diagrams drawn first while the others are drawn.
  std::optional<Channel> on_drawn;
  if (args.optional_string("onDrawn")) on_drawn = args.channel("onDrawn");
  if (request.diagrams.empty()) return on_drawn ? Json(nullptr) : Json::array();
  request.view_count =
      diagram_view_count(std::thread::hardware_concurrency(), request.diagrams.size());
  if (request.view_count == 0)
    return make_error("Diagrams are drawn on the page on a machine with one processor core");

  if (on_drawn) {
    Status drawn = draw_diagrams_in_views(
        context.shell, std::move(request),
        [&shell = context.shell, channel = *on_drawn](std::size_t index,
                                                      std::optional<std::string> svg) {
          shell.send_channel(channel, Json{{"index", index},
                                           {"svg", svg ? Json(std::move(*svg)) : Json(nullptr)}});
        });
    if (!drawn) return std::move(drawn).take_error();
    return Json(nullptr);
  }
  Result<std::vector<std::optional<std::string>>> drawn =
      draw_diagrams_in_views(context.shell, std::move(request));
  if (!drawn) return std::move(drawn).take_error();
  Json reply = Json::array();
  for (std::optional<std::string>& svg : *drawn)
    reply.push_back(svg ? Json(std::move(*svg)) : Json(nullptr));
  return reply;
}

}  // namespace vorlane::commands
