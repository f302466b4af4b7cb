#include "base/path_parts.h"

#include <vector>

namespace vorlane {
namespace {

struct SplitPath {
  bool absolute = false;
  // Components without separators and without "." (except a leading one,
  // which stands for the current folder).
  std::vector<std::string_view> components;
};

SplitPath split(std::string_view path) {
  SplitPath result;
  result.absolute = !path.empty() && path.front() == '/';
  std::size_t position = 0;
  bool first = true;
  while (position <= path.size()) {
    std::size_t end = path.find('/', position);
    if (end == std::string_view::npos) end = path.size();
    std::string_view component = path.substr(position, end - position);
    if (!component.empty() && (component != "." || (first && !result.absolute))) {
      result.components.push_back(component);
    }
    if (!component.empty() || end > 0) first = false;
    position = end + 1;
  }
  return result;
}

}  // namespace

std::optional<std::string> path_file_name(std::string_view path) {
  SplitPath parts = split(path);
  if (parts.components.empty()) return std::nullopt;
  std::string_view last = parts.components.back();
  if (last == ".." || last == ".") return std::nullopt;
  return std::string(last);
}

std::optional<std::string> path_parent(std::string_view path) {
  SplitPath parts = split(path);
  if (parts.components.empty()) return std::nullopt;
  parts.components.pop_back();
  std::string parent = parts.absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.components.size(); ++i) {
    if (i > 0) parent += '/';
    parent += parts.components[i];
  }
  return parent;
}

bool same_path_components(std::string_view a, std::string_view b) {
  SplitPath left = split(a);
  SplitPath right = split(b);
  return left.absolute == right.absolute && left.components == right.components;
}

std::string join_path(std::string_view folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  std::string joined(folder);
  if (joined.back() != '/') joined += '/';
  joined += name;
  return joined;
}

}  // namespace vorlane
