// The session commands: the page's snapshot in and out of session-v1.json.
#include "core/command_bodies.h"
#include "session/session_file.h"

namespace vorlane::commands {

Reply load_session_backup(CommandContext& context, const Args&) {
  return session::load_session(context.paths);
}

namespace {

// The optional `reuse` argument: [{tab, field, storedTab}] (with
// optionally from, to, insert: an edit of the stored text) or
// [{tab, field, sameAs}], field and sameAs being "content" or
// "diskContent".
std::vector<session::ReusedText> decode_reused_texts(const Args& args) {
  if (args.find("reuse") == nullptr || args.find("reuse")->is_null()) return {};
  return args.decode("reuse", [](const Json& value) {
    if (!value.is_array())
      throw DecodeError("invalid type: " + describe_json_value(value) + ", expected a sequence");
    std::vector<session::ReusedText> texts;
    for (const Json& item : value) {
      RecordReader record(item, "ReusedText",
                          {"tab", "field", "storedTab", "sameAs", "from", "to", "insert"});
      session::ReusedText text;
      const auto text_field = [&](std::string_view name) {
        std::string value = record.string(name);
        if (value != "content" && value != "diskContent")
          throw DecodeError("unknown variant `" + value + "`, expected `content` or `diskContent`");
        return value;
      };
      text.field = text_field("field");
      const auto tab = record.optional_u32("tab");
      if (!tab) throw DecodeError("missing field `tab`");
      text.tab = *tab;
      if (record.find("sameAs") != nullptr) {
        text.same_as = text_field("sameAs");
        if (text.same_as == text.field) throw DecodeError("`sameAs` names the field itself");
      } else {
        const auto stored_tab = record.optional_u32("storedTab");
        if (!stored_tab) throw DecodeError("missing field `storedTab`");
        text.stored_tab = *stored_tab;
        if (record.find("insert") != nullptr) {
          session::TextEdit edit;
          edit.insert = record.string("insert");
          const auto from = record.optional_u32("from");
          const auto to = record.optional_u32("to");
          if (!from) throw DecodeError("missing field `from`");
          if (!to) throw DecodeError("missing field `to`");
          edit.from = *from;
          edit.to = *to;
          text.edit = std::move(edit);
        }
      }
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
