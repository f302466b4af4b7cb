// The session commands: the page's snapshot in and out of session-v1.json.
#include "core/command_bodies.h"
#include "session/session_file.h"

namespace vorlane::commands {

Reply load_session_backup(CommandContext& context, const Args&) {
  return session::load_session(context.paths);
}

namespace {

// The optional `reuse` argument: [{tab, field, storedTab}], field being
// "content" or "diskContent".
std::vector<session::ReusedText> decode_reused_texts(const Args& args) {
  if (args.find("reuse") == nullptr || args.find("reuse")->is_null()) return {};
  return args.decode("reuse", [](const Json& value) {
    if (!value.is_array())
      throw DecodeError("invalid type: " + describe_json_value(value) + ", expected a sequence");
    std::vector<session::ReusedText> texts;
    for (const Json& item : value) {
      RecordReader record(item, "ReusedText", {"tab", "field", "storedTab"});
      session::ReusedText text;
      text.field = record.string("field");
      if (text.field != "content" && text.field != "diskContent")
        throw DecodeError("unknown variant `" + text.field +
                          "`, expected `content` or `diskContent`");
      const auto tab = record.optional_u32("tab");
      const auto stored_tab = record.optional_u32("storedTab");
      if (!tab) throw DecodeError("missing field `tab`");
      if (!stored_tab) throw DecodeError("missing field `storedTab`");
      text.tab = *tab;
      text.stored_tab = *stored_tab;
      texts.push_back(std::move(text));
    }
    return texts;
  });
}

}  // namespace

// Runs on the worker pool: the snapshot may carry megabytes of unsaved text,
// and decoding, completing and writing it must not hold up the window. The
// page chains its backups, so they reach the disk in the order it made them.
Reply save_session_backup(CommandContext& context, const Args& args) {
  const std::vector<session::ReusedText> reused = decode_reused_texts(args);
  Json snapshot = args.value("snapshot");
  auto filled = session::fill_reused_texts(context.paths, snapshot, reused);
  if (!filled) return std::move(filled).take_error();
  auto saved = session::save_session(context.paths, snapshot);
  if (!saved) return std::move(saved).take_error();
  return Json(nullptr);
}

}  // namespace vorlane::commands
