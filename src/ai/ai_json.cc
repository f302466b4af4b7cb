#include "ai/ai_json.h"

#include <charconv>

#include "core/json_depth.h"

namespace vorlane::ai {
namespace {

std::string unescape_token(std::string_view token) {
  std::string out;
  out.reserve(token.size());
  for (std::size_t i = 0; i < token.size(); ++i) {
    if (token[i] == '~' && i + 1 < token.size() && (token[i + 1] == '0' || token[i + 1] == '1')) {
      out += token[i + 1] == '0' ? '~' : '/';
      ++i;
    } else {
      out += token[i];
    }
  }
  return out;
}

}  // namespace

std::optional<Json> parse_json_value(std::string_view text) {
  if (json_nesting_depth(text, kMaxJsonDepth) > static_cast<std::size_t>(kMaxJsonDepth))
    return std::nullopt;
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

const Json* json_at(const Json& root, std::string_view pointer) {
  const Json* current = &root;
  if (pointer.empty()) return current;
  if (pointer.front() != '/') return nullptr;
  pointer.remove_prefix(1);
  for (;;) {
    const std::size_t slash = pointer.find('/');
    const std::string token = unescape_token(pointer.substr(0, slash));
    if (current->is_object()) {
      auto it = current->find(token);
      if (it == current->end()) return nullptr;
      current = &*it;
    } else if (current->is_array()) {
      if (token.empty() || (token.size() > 1 && token[0] == '0')) return nullptr;
      std::size_t index = 0;
      auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), index);
      if (ec != std::errc() || end != token.data() + token.size() || index >= current->size())
        return nullptr;
      current = &(*current)[index];
    } else {
      return nullptr;
    }
    if (slash == std::string_view::npos) return current;
    pointer.remove_prefix(slash + 1);
  }
}

const std::string* json_string_at(const Json& root, std::string_view pointer) {
  const Json* value = json_at(root, pointer);
  return value != nullptr && value->is_string() ? &value->get_ref<const std::string&>() : nullptr;
}

}  // namespace vorlane::ai
