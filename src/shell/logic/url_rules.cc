#include "shell/navigation.h"

#include "config/app_config.h"

namespace vorlane::shell {

bool navigation_allowed(std::string_view uri, const std::optional<std::string>& extra_prefix) {
  const std::string own_prefix = std::string(config::kPageOrigin) + "/";
  if (uri.substr(0, own_prefix.size()) == own_prefix) return true;
  if (uri == config::kPageOrigin) return true;
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  if (extra_prefix && !extra_prefix->empty() &&
      uri.substr(0, extra_prefix->size()) == *extra_prefix)
    return true;
  return false;
}

}  // namespace vorlane::shell
