#include "ai/ai_validation.h"

#include <array>

#include "ai/ai_text.h"

namespace vorlane::ai {
namespace {

const Error kEndpointInvalid{"ai_endpoint_invalid"};

}  // namespace

Result<Url> validate_ai_generate_request(const AiGenerateRequest& request) {
  if (trim_unicode_whitespace(request.content).empty()) return make_error("ai_content_empty");
  if (request.content.size() > kMaxContentBytes) return make_error("ai_content_too_large");
  if (trim_unicode_whitespace(request.model).empty() || request.model.size() > kMaxModelBytes)
    return make_error("ai_model_invalid");
  return resolve_ai_endpoint(request.base_url);
}

Result<Url> resolve_ai_endpoint(std::string_view base_url) {
  auto url = parse_url(trim_unicode_whitespace(base_url));
  if (!url) return kEndpointInvalid;
  if (url->scheme != "http" && url->scheme != "https") return kEndpointInvalid;
  if (!url->username.empty() || !url->password.empty() || url->query || url->fragment)
    return kEndpointInvalid;

  std::string path = url->path_text();
  while (!path.empty() && path.back() == '/') path.pop_back();
  for (std::string_view suffix : {"/chat/completions", "/messages", "/models"}) {
    if (path.size() >= suffix.size() &&
        std::string_view(path).substr(path.size() - suffix.size()) == suffix) {
      path.resize(path.size() - suffix.size());
      break;
    }
  }
  path += '/';
  url->set_path_text(path);
  return std::move(*url);
}

bool is_valid_model_id(std::string_view model) {
  for (char c : model) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

Result<Url> join_ai_endpoint(const Url& base, std::string_view reference) {
  auto url = parse_url(reference, &base);
  if (!url) return kEndpointInvalid;
  return std::move(*url);
}

bool is_loopback_host(const Url& url) {
  switch (url.host_kind) {
    case HostKind::kIPv4:
      return (url.ipv4 >> 24) == 127;
    case HostKind::kIPv6: {
      constexpr std::array<std::uint16_t, 8> kLoopback = {0, 0, 0, 0, 0, 0, 0, 1};
      return url.ipv6 == kLoopback;
    }
    case HostKind::kDomain:
      return url.domain == "localhost";
  }
  return false;
}

bool may_carry_api_key(const Url& url) { return url.scheme == "https" || is_loopback_host(url); }

}  // namespace vorlane::ai
