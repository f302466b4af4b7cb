// Placeholder bodies: each decodes its arguments as the command table
// says and answers that the command is not available yet; the module's
// own bodies replace this file.
#include "core/command_bodies.h"

namespace vorlane::commands {

Reply open_visual_preview(CommandContext&, const Args& args) {
  (void)args.decode("data", [](const Json& v) {
    PreviewData data;
    decode_record(v, "PreviewData",
                  {{"kind", true, [&](const Json& f) { data.kind = decode_string(f); }},
                   {"source", true, [&](const Json& f) { data.source = decode_string(f); }},
                   {"locale", true, [&](const Json& f) { data.locale = decode_string(f); }},
                   {"theme", true, [&](const Json& f) { data.theme = decode_string(f); }}});
    return data;
  });
  return make_error("open_visual_preview is not available yet");
}

Reply get_visual_preview(CommandContext&, const Args&) {
  return make_error("get_visual_preview is not available yet");
}

}  // namespace vorlane::commands
