#include "documents/file_names.h"

#include <sys/stat.h>

#include <array>
#include <vector>

#include "base/path_parts.h"
#include "base/utf8.h"

namespace vorlane {
namespace {

// The White_Space characters of Unicode.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_forbidden(char32_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
  constexpr std::string_view kForbidden = "\"*/:<>?\\|";
  return c < 0x80 && kForbidden.find(static_cast<char>(c)) != std::string_view::npos;
}

bool is_reserved_device_name(std::string_view name) {
  std::string stem(name.substr(0, name.find('.')));
  for (char& c : stem) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL") return true;
  return stem.size() == 4 && (stem.starts_with("COM") || stem.starts_with("LPT")) &&
         stem[3] >= '1' && stem[3] <= '9';
}

}  // namespace

bool path_exists(const std::string& path) {
  struct stat info;
  return ::lstat(path.c_str(), &info) == 0;
}

bool is_valid_file_name(std::string_view name) {
  if (name.empty() || !is_valid_utf8(name)) return false;
  std::vector<char32_t> chars;
  for (std::size_t position = 0; position < name.size();) {
    chars.push_back(next_code_point(name, position));
  }
  if (is_white_space(chars.front()) || is_white_space(chars.back())) return false;
  if (name == "." || name == "..") return false;
  if (chars.back() == ' ' || chars.back() == '.') return false;
  for (const char32_t c : chars) {
    if (is_forbidden(c)) return false;
  }
  if (path_file_name(name) != std::optional<std::string>(std::string(name))) return false;
  return !is_reserved_device_name(name);
}

Result<std::string> validate_child_path(std::string_view parent, std::string_view name) {
  if (!is_valid_file_name(name)) return make_error("invalid_file_name");
  struct stat info;
  const std::string folder(parent);
  if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    return make_error("parent_directory_missing");
  }
  return join_path(parent, name);
}

std::string numbered_file_name(std::string_view file_name, int n) {
  // A leading dot does not start an extension: ".gitignore" has none.
  const std::size_t dot = file_name.rfind('.');
  const bool has_extension = dot != std::string_view::npos && dot > 0;
  std::string_view stem = has_extension ? file_name.substr(0, dot) : file_name;
  std::string_view extension = has_extension ? file_name.substr(dot + 1) : std::string_view();
  std::string numbered = stem.empty() || !is_valid_utf8(stem) ? "file" : std::string(stem);
  numbered += " (" + std::to_string(n) + ")";
  if (has_extension) {
    numbered += '.';
    numbered += extension;
  }
  return numbered;
}

Result<std::string> unique_destination_path(std::string_view destination_dir,
                                            std::string_view source) {
  std::optional<std::string> name = path_file_name(source);
  if (!name) return make_error("invalid_source_file");
  std::string plain = join_path(destination_dir, *name);
  if (!path_exists(plain) && !same_path_components(plain, source)) return plain;
  for (int n = 1; n <= 9999; ++n) {
    std::string candidate = join_path(destination_dir, numbered_file_name(*name, n));
    if (!path_exists(candidate)) return candidate;
  }
  return make_error("destination_name_exhausted");
}

}  // namespace vorlane
