#include "shell/logic/clipboard_image_target.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vorlane::shell {
namespace {

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

std::optional<std::string> clipboard_image_target(const std::vector<std::string>& targets) {
  for (const auto& target : targets) {
    if (target == "image/png") return target;
  }
  for (const auto& target : targets) {
    if (starts_with_ignoring_case(target, "image/") && target.size() > 6) return target;
  }
  return std::nullopt;
}

}  // namespace vorlane::shell
