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

Status save_session(const AppPaths& paths, const Json& snapshot) {
  auto path = settings::session_file_path(paths);
  if (!path) return std::move(path).take_error();
  auto text = settings::sorted_json_text(snapshot, false);
  if (!text) return std::move(text).take_error();
  return write_file_atomically(*path, *text, 0600);
}

}  // namespace vorlane::session
