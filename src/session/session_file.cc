#include "session/session_file.h"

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

Status fill_reused_texts(const AppPaths& paths, Json& snapshot,
                         const std::vector<ReusedText>& reused) {
  if (reused.empty()) return ok_status();
  auto stored = load_session(paths);
  if (!stored) return std::move(stored).take_error();
  const Json* stored_tabs = stored->is_object() ? &(*stored)["tabs"] : nullptr;
  Json* tabs = snapshot.is_object() && snapshot.contains("tabs") ? &snapshot["tabs"] : nullptr;
  for (const ReusedText& text : reused) {
    if (stored_tabs == nullptr || !stored_tabs->is_array() ||
        text.stored_tab >= stored_tabs->size() || tabs == nullptr || !tabs->is_array() ||
        text.tab >= tabs->size() || !(*tabs)[text.tab].is_object())
      return make_error(std::string(kReusedTextMissing));
    const Json& from = (*stored_tabs)[text.stored_tab];
    const auto found = from.is_object() ? from.find(text.field) : from.end();
    if (!from.is_object() || found == from.end() || !found->is_string())
      return make_error(std::string(kReusedTextMissing));
    (*tabs)[text.tab][text.field] = *found;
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
