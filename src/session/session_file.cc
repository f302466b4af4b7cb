#include "session/session_file.h"

#include <algorithm>

#include "base/atomic_write.h"
#include "settings/json_file.h"

namespace vorlane::session {

Result<Json> load_session(const AppPaths& paths) {
  auto path = settings::session_file_path(paths);
  if (!path) return std::move(path).take_error();
  auto bytes = settings::read_existing_file(*path);
  if (!bytes) return std::move(bytes).take_error();
  if (!bytes->has_value()) return Json(nullptr);
  auto value = settings::parse_json_text(**bytes);
  if (!value) return make_error("会话备份格式错误: " + value.error());
  return std::move(value).value();
}

namespace {

// The byte offset `units` UTF-16 units after byte `start` of the UTF-8
// `text`, or nullopt beyond the end or inside a surrogate pair. `text` is
// valid UTF-8 (the JSON reader checked it) and `start` a character's start.
std::optional<std::size_t> byte_offset(const std::string& text, std::size_t start,
                                       std::size_t unit) {
  std::size_t units = 0;
  std::size_t at = start;
  while (units < unit && at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t bytes = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    units += bytes == 4 ? 2 : 1;
    at += bytes;
  }
  if (units != unit) return std::nullopt;
  return at;
}

// The string under `field` of `entry`, or nullptr.
const Json* text_field(const Json& entry, const std::string& field) {
  if (!entry.is_object()) return nullptr;
  const auto found = entry.find(field);
  return found != entry.end() && found->is_string() ? &*found : nullptr;
}

}  // namespace

std::optional<std::string> apply_text_edit(const std::string& text, const TextEdit& edit) {
  if (edit.from > edit.to) return std::nullopt;
  const auto from = byte_offset(text, 0, edit.from);
  if (!from) return std::nullopt;
  // Counted on from `from`: one pass over the text up to the edit's end.
  const auto to = byte_offset(text, *from, edit.to - edit.from);
  if (!to) return std::nullopt;
  std::string result;
  result.reserve(text.size() - (*to - *from) + edit.insert.size());
  result.append(text, 0, *from).append(edit.insert).append(text, *to, std::string::npos);
  return result;
}

Status fill_reused_texts(const AppPaths& paths, Json& snapshot,
                         const std::vector<ReusedText>& reused,
                         const DocumentReader& read_document) {
  if (reused.empty()) return ok_status();
  const auto missing = [] { return make_error(std::string(kReusedTextMissing)); };
  Json* tabs = snapshot.is_object() && snapshot.contains("tabs") ? &snapshot["tabs"] : nullptr;
  if (tabs == nullptr || !tabs->is_array()) return missing();
  for (const ReusedText& text : reused)
    if (text.tab >= tabs->size() || !(*tabs)[text.tab].is_object()) return missing();

  const auto from_stored = [](const ReusedText& text) {
    return text.same_as.empty() && text.file_stamp.empty();
  };
  const bool from_file = std::any_of(reused.begin(), reused.end(), from_stored);
  Result<Json> stored = Json(nullptr);
  if (from_file) {
    stored = load_session(paths);
    if (!stored) return std::move(stored).take_error();
  }
  const auto stored_tabs = stored->is_object() ? stored->find("tabs") : stored->end();
  for (const ReusedText& text : reused) {
    if (!from_stored(text)) continue;
    if (stored_tabs == stored->end() || !stored_tabs->is_array() ||
        text.stored_tab >= stored_tabs->size())
      return missing();
    const Json* found = text_field((*stored_tabs)[text.stored_tab], text.field);
    if (found == nullptr) return missing();
    if (!text.edit) {
      (*tabs)[text.tab][text.field] = *found;
      continue;
    }
    auto edited = apply_text_edit(found->get_ref<const std::string&>(), *text.edit);
    if (!edited) return missing();
    (*tabs)[text.tab][text.field] = std::move(*edited);
  }
  for (const ReusedText& text : reused) {
    if (text.file_stamp.empty()) continue;
    Json& entry = (*tabs)[text.tab];
    const Json* path = text_field(entry, "path");
    const Json* line_ending = text_field(entry, "lineEnding");
    if (path == nullptr || !read_document) return missing();
    if (line_ending != nullptr && *line_ending != "lf") return missing();
    auto document = read_document(path->get_ref<const std::string&>(), text.file_stamp);
    if (!document) return missing();
    entry[text.field] = std::move(*document);
  }
  for (const ReusedText& text : reused) {
    if (text.same_as.empty()) continue;
    Json& entry = (*tabs)[text.tab];
    const Json* found = text_field(entry, text.same_as);
    if (found == nullptr) return missing();
    Json copy = *found;
    entry[text.field] = std::move(copy);
  }
  return ok_status();
}

Status save_session(const AppPaths& paths, const Json& snapshot) {
  auto path = settings::session_file_path(paths);
  if (!path) return std::move(path).take_error();
  auto text = settings::sorted_json_text(snapshot, false);
  if (!text) return std::move(text).take_error();
  return write_file_atomically(*path, *text, 0600);
}

}  // namespace vorlane::session
