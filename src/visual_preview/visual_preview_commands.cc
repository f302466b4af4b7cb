// The viewer module's commands: open_visual_preview and get_visual_preview.
#include "core/command_bodies.h"
#include "visual_preview/visual_preview.h"

namespace vorlane::commands {

Reply open_visual_preview(CommandContext& context, const Args& args) {
  const PreviewData data = args.decode("data", [](const Json& v) {
    PreviewData decoded;
    decode_record(v, "PreviewData",
                  {{"kind", true, [&](const Json& f) { decoded.kind = decode_string(f); }},
                   {"source", true, [&](const Json& f) { decoded.source = decode_string(f); }},
                   {"locale", true, [&](const Json& f) { decoded.locale = decode_string(f); }},
                   {"theme", true, [&](const Json& f) { decoded.theme = decode_string(f); }}});
    return decoded;
  });
  return null_or_error(open_visual_preview_window(context.shell, context.window_label, data));
}

Reply get_visual_preview(CommandContext& context, const Args&) {
  Result<PreviewData> data = stored_visual_preview(context.window_label);
  if (!data) return std::move(data).take_error();
  return preview_data_json(*data);
}

}  // namespace vorlane::commands
