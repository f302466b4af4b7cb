#include "settings/settings_file.h"

#include <cstdio>
#include <filesystem>

#include "base/atomic_write.h"
#include "base/os_error.h"
#include "settings/json_file.h"

namespace vorlane::settings {
namespace {

constexpr const char* kFormatError = "设置文件格式错误: ";

// Moves an unreadable settings file out of the way of the next write.
Status keep_broken_file(const std::string& path) {
  auto existing = read_existing_file(path);
  if (!existing || !existing->has_value()) return ok_status();
  if (parse_json_text(**existing)) return ok_status();
  if (std::rename(path.c_str(), (path + ".broken").c_str()) != 0)
    return make_error(last_os_error_text());
  return ok_status();
}

}  // namespace

Result<Json> load_settings(const AppPaths& paths) {
  auto path = settings_file_path(paths);
  if (!path) return std::move(path).take_error();
  auto bytes = read_existing_file(*path);
  if (!bytes) return std::move(bytes).take_error();
  if (!bytes->has_value()) return Json::object();
  auto value = parse_json_text(**bytes);
  if (!value) return make_error(kFormatError + value.error());
  return std::move(value).value();
}

Status save_settings(const AppPaths& paths, const Json& settings) {
  auto path = settings_file_path(paths);
  if (!path) return std::move(path).take_error();
  std::error_code error;
  std::filesystem::create_directories(paths.config_dir, error);
  if (error) return make_error(os_error_text(error));
  auto text = sorted_json_text(settings, true);
  if (!text) return std::move(text).take_error();
  text->push_back('\n');
  if (auto kept = keep_broken_file(*path); !kept) return kept;
  return write_file_atomically(*path, *text);
}

}  // namespace vorlane::settings
