// The session commands: the page's snapshot in and out of session-v1.json.
#include "core/command_bodies.h"
#include "documents/file_stamp.h"
#include "documents/read_text.h"
#include "session/session_file.h"

namespace vorlane::commands {

Reply load_session_backup(CommandContext& context, const Args&) {
  return session::load_session(context.paths);
}

namespace {

// The optional `reuse` argument: [{tab, field, storedTab}] (with
// optionally from, to, insert: an edit of the stored text),
// [{tab, field, sameAs}] or [{tab, field, fileStamp}], field and sameAs
// being "content" or "diskContent".
std::vector<session::ReusedText> decode_reused_texts(const Args& args) {
  if (args.find("reuse") == nullptr || args.find("reuse")->is_null()) return {};
  return args.decode("reuse", [](const Json& value) {
    if (!value.is_array())
      throw DecodeError("invalid type: " + describe_json_value(value) + ", expected a sequence");
    std::vector<session::ReusedText> texts;
    for (const Json& item : value) {
      RecordReader record(
          item, "ReusedText",
          {"tab", "field", "storedTab", "sameAs", "from", "to", "insert", "fileStamp"});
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
      if (record.find("fileStamp") != nullptr) {
        text.file_stamp = record.string("fileStamp");
        if (text.file_stamp.empty()) throw DecodeError("`fileStamp` is empty");
      } else if (record.find("sameAs") != nullptr) {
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

// The document's text while its file's stamp is `stamp`, before and after
// the read (a file changed meanwhile may have been read half old, half new).
std::optional<std::string> read_document_with_stamp(const std::string& path,
                                                    const std::string& stamp) {
  const auto stamped = [&] {
    Result<std::optional<std::string>> now = vorlane::file_stamp(path);
    return now && *now && **now == stamp;
  };
  if (!stamped()) return std::nullopt;
  Result<TextFileContent> content = vorlane::read_text_with_identity(path);
  if (!content || !stamped()) return std::nullopt;
  return std::move(content->decoded.text);
}

}  // namespace

// Runs on the worker pool: the snapshot may carry megabytes of unsaved text,
// and decoding, completing and writing it must not hold up the window. The
// page chains its backups, so they reach the disk in the order it made them.
Reply save_session_backup(CommandContext& context, const Args& args) {
  const std::vector<session::ReusedText> reused = decode_reused_texts(args);
  Json snapshot = args.value("snapshot");
  auto filled =
      session::fill_reused_texts(context.paths, snapshot, reused, &read_document_with_stamp);
  if (!filled) return std::move(filled).take_error();
  auto saved = session::save_session(context.paths, snapshot);
  if (!saved) return std::move(saved).take_error();
  return Json(nullptr);
}

}  // namespace vorlane::commands
