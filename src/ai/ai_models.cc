#include "ai/ai_models.h"

#include <chrono>
#include <set>

#include "ai/ai_blocking.h"
#include "ai/ai_http.h"
#include "ai/ai_json.h"
#include "ai/ai_key_store.h"
#include "ai/ai_stream.h"
#include "ai/ai_text.h"
#include "ai/ai_validation.h"
#include "base/utf8.h"

namespace vorlane::ai {
namespace {

using Clock = std::chrono::steady_clock;

// Collects one page whole, up to the body bound.
class PageReceiver : public HttpReceiver {
 public:
  explicit PageReceiver(std::size_t max_body) : max_body_(max_body) {}
  void on_head(const HttpHead& head) override { status_ = head.status; }
  bool on_data(std::string_view piece) override {
    if (body_.size() + piece.size() > max_body_) {
      too_large_ = true;
      return false;
    }
    body_.append(piece);
    return true;
  }
  int status() const { return status_; }
  const std::string& body() const { return body_; }
  bool too_large() const { return too_large_; }

 private:
  std::size_t max_body_;
  int status_ = 0;
  std::string body_;
  bool too_large_ = false;
};

// The cursor of the next page, or empty when the page is the last.
std::string next_cursor(const Json& page, AiProtocol protocol) {
  if (!page.is_object()) return {};
  const Json* cursor = nullptr;
  if (protocol == AiProtocol::kGemini) {
    cursor = json_at(page, "/nextPageToken");
  } else if (const Json* more = json_at(page, "/has_more");
             more && more->is_boolean() && more->get<bool>()) {
    cursor = json_at(page, "/last_id");
  }
  if (cursor == nullptr || !cursor->is_string()) return {};
  return cursor->get<std::string>();
}

Result<std::string> listing_key(const AiModelsRequest& request, Runtime& runtime) {
  if (request.api_key) {
    const std::string_view typed = trim_unicode_whitespace(*request.api_key);
    if (!typed.empty()) return std::string(typed);
  }
  if (!request.requires_key) return std::string();
  const std::string provider = request.provider;
  auto stored = run_keyring_job<Result<std::string>>(
      runtime, [provider](const KeyringCall& call) { return read_ai_key(provider, &call); },
      ai_limits().keyring_wait);
  if (!stored) return make_error("ai_key_store_error");
  return std::move(*stored);
}

}  // namespace

std::optional<std::string> filter_model_ids(const Json& element, AiProtocol protocol) {
  if (!element.is_object()) return std::nullopt;
  if (protocol == AiProtocol::kGemini) {
    const Json* methods = json_at(element, "/supportedGenerationMethods");
    if (methods == nullptr || !methods->is_array()) return std::nullopt;
    bool generates = false;
    for (const Json& method : *methods)
      generates = generates ||
                  (method.is_string() && method.get_ref<const std::string&>() == "generateContent");
    if (!generates) return std::nullopt;
    const std::string* name = json_string_at(element, "/name");
    if (name == nullptr) return std::nullopt;
    std::string_view id = *name;
    while (id.substr(0, 7) == "models/") id.remove_prefix(7);
    if (id.empty()) return std::nullopt;
    return std::string(id);
  }
  const std::string* id = json_string_at(element, "/id");
  if (id == nullptr || id->empty()) return std::nullopt;
  return *id;
}

Result<std::vector<std::string>> model_ids_from_reply(const Json& page, AiProtocol protocol) {
  const Json* list = page.is_object()
                         ? json_at(page, protocol == AiProtocol::kGemini ? "/models" : "/data")
                         : nullptr;
  if (list == nullptr || !list->is_array()) return make_error("ai_response_invalid");
  std::vector<std::string> ids;
  for (const Json& element : *list)
    if (auto id = filter_model_ids(element, protocol)) ids.push_back(std::move(*id));
  return ids;
}

Result<Json> list_ai_models(const AiModelsRequest& request, Runtime& runtime,
                            const AiLimits& limits) {
  auto base = resolve_ai_endpoint(request.base_url);
  if (!base) return std::move(base).take_error();

  auto key = listing_key(request, runtime);
  if (!key) return std::move(key).take_error();

  auto client = HttpClient::create(
      HttpLimits{limits.listing_connect, std::chrono::milliseconds(0), limits.listing_page});
  if (!client) return make_error(classify_ai_send_error(HttpOutcome::kNetworkError));

  const auto deadline = Clock::now() + limits.listing_budget;
  std::set<std::string> ids;  // byte-wise order, each id once
  std::set<std::string> seen_cursors;
  std::string cursor;
  for (;;) {
    const auto now = Clock::now();
    if (now > deadline) return make_error("ai_request_timeout");
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);

    auto url = join_ai_endpoint(*base, "models");
    if (!url) return std::move(url).take_error();
    const auto protocol = parse_ai_protocol(request.protocol);
    if (!cursor.empty())
      url->query =
          (protocol == AiProtocol::kGemini ? "pageToken=" : "after_id=") + form_urlencode(cursor);
    if (!protocol) return make_error("ai_protocol_invalid");
    if (!key->empty() && !may_carry_api_key(*url)) return make_error("ai_endpoint_invalid");

    PageReceiver receiver(limits.max_body_bytes);
    const HttpRequest page_request{"GET", url->serialize(), ai_listing_headers(*protocol, *key),
                                   std::nullopt};
    const HttpOutcome outcome =
        client->perform(page_request, receiver, nullptr, std::min(left, limits.listing_page));
    if (outcome == HttpOutcome::kTimedOut || outcome == HttpOutcome::kNetworkError ||
        outcome == HttpOutcome::kAborted)
      return make_error(classify_ai_send_error(outcome));
    if (receiver.too_large()) return make_error("ai_response_invalid");

    const std::string body = lossy_utf8(receiver.body());
    const int status = receiver.status();
    if (status == 404 || status == 405) return make_error("ai_models_unsupported");
    if (status < 200 || status > 299)
      return make_error(
          ai_redacted_http_error_text(static_cast<std::uint16_t>(status), body, *key));

    auto page = parse_json_value(body);
    if (!page) return make_error("ai_response_invalid");
    auto page_ids = model_ids_from_reply(*page, *protocol);
    if (!page_ids) return std::move(page_ids).take_error();
    ids.insert(page_ids->begin(), page_ids->end());

    std::string next = next_cursor(*page, *protocol);
    if (next.empty()) break;
    if (!seen_cursors.insert(next).second) return make_error("ai_response_invalid");
    cursor = std::move(next);
  }
  if (ids.empty()) return make_error("ai_models_empty");
  Json reply = Json::array();
  for (const auto& id : ids) reply.push_back(id);
  return reply;
}

}  // namespace vorlane::ai
