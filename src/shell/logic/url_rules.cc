#include "shell/logic/url_rules.h"

#include <glib.h>

#include <array>

#include "base/error_text.h"
#include "config/app_config.h"

namespace vorlane::shell {
namespace {

// Percent-decodes `text`; none for a broken escape or a decoded NUL.
std::optional<std::string> percent_decode(std::string_view text) {
  char* decoded = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  if (decoded == nullptr) return std::nullopt;
  std::string result(decoded);
  g_free(decoded);
  return result;
}

}  // namespace

bool navigation_allowed(std::string_view uri, const std::optional<std::string>& extra_prefix) {
  const std::string own_prefix = std::string(config::kPageOrigin) + "/";
  if (uri.substr(0, own_prefix.size()) == own_prefix) return true;
  if (uri == config::kPageOrigin) return true;
  if (extra_prefix && !extra_prefix->empty() &&
      uri.substr(0, extra_prefix->size()) == *extra_prefix)
    return true;
  return false;
}

std::optional<std::string> opener_address(std::string_view url) {
  constexpr std::array<std::string_view, 4> kPrefixes = {"http://", "https://", "mailto:", "tel:"};
  for (auto prefix : kPrefixes) {
    if (url.size() < prefix.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < prefix.size() && same; ++i)
      same = g_ascii_tolower(url[i]) == prefix[i];
    if (!same) continue;
    // Schemes are case-insensitive; the desktop gets the canonical lower
    // case, the rest of the address as written.
    std::string address(prefix);
    address.append(url.substr(prefix.size()));
    return address;
  }
  return std::nullopt;
}

std::string opener_url_refused(std::string_view url) {
  return "Not allowed to open url " + clip_for_error(url);
}

Result<std::string> page_asset_path(std::string_view request_path) {
  if (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  auto decoded = percent_decode(request_path);
  if (!decoded) return make_error("bad escape");
  if (decoded->empty()) return std::string(config::kMainWindow.page);
  // The store only holds names under dist/; refusing ".." keeps the rule
  // obvious rather than relying on the lookup failing.
  if (decoded->find("..") != std::string::npos) return make_error("bad path");
  return *decoded;
}

Result<std::string> asset_file_path(std::string_view request_path) {
  if (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
  auto decoded = percent_decode(request_path);
  if (!decoded || decoded->empty() || decoded->front() != '/') return make_error("bad path");
  return *decoded;
}

std::string case_insensitive_pattern(const std::string& extension) {
  if (extension == "*" || extension.empty()) return "*";
  std::string pattern = "*.";
  for (unsigned char c : extension) {
    const char lower = static_cast<char>(g_ascii_tolower(c));
    const char upper = static_cast<char>(g_ascii_toupper(c));
    if (lower != upper) {
      pattern += '[';
      pattern += lower;
      pattern += upper;
      pattern += ']';
    } else if (c == '[' || c == ']' || c == '*' || c == '?') {
      // Glob characters stand for themselves only inside a bracket.
      pattern += '[';
      pattern += static_cast<char>(c);
      pattern += ']';
    } else {
      pattern += static_cast<char>(c);
    }
  }
  return pattern;
}

}  // namespace vorlane::shell
