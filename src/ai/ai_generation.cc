#include "ai/ai_generation.h"

#include "ai/ai_blocking.h"
#include "ai/ai_http.h"
#include "ai/ai_json.h"
#include "ai/ai_key_store.h"
#include "ai/ai_protocol.h"
#include "ai/ai_validation.h"
#include "base/utf8.h"

namespace vorlane::ai {
namespace {

const Error kCancelled{"ai_cancelled"};

// Sorts the reply by its head: an unsuccessful status or a whole reply is
// collected (bounded), an event stream is decoded as it arrives.
class GenerationReceiver : public HttpReceiver {
 public:
  enum class Kind { kNone, kError, kStream, kWhole };

  GenerationReceiver(AiProtocol protocol, const AiDeltaSink& on_delta, const AiLimits& limits)
      : protocol_(protocol), on_delta_(on_delta), max_body_(limits.max_body_bytes) {
    stream_.max_text_bytes = limits.max_stream_text_bytes;
  }

  void on_head(const HttpHead& head) override {
    status_ = head.status;
    if (head.status < 200 || head.status > 299) {
      kind_ = Kind::kError;
    } else {
      kind_ = is_event_stream(head.content_type) ? Kind::kStream : Kind::kWhole;
    }
  }

  bool on_data(std::string_view piece) override {
    if (kind_ == Kind::kStream) {
      auto status = parse_ai_stream(stream_, piece, protocol_, on_delta_);
      if (!status) {
        failure_ = status.error();
        return false;
      }
      return !stream_.finished;
    }
    if (body_.size() + piece.size() > max_body_) {
      failure_ = "ai_response_invalid";
      return false;
    }
    body_.append(piece);
    return true;
  }

  Kind kind() const { return kind_; }
  int status() const { return status_; }
  const std::string& body() const { return body_; }
  AiStreamState& stream() { return stream_; }
  // A decoding error or an oversized body that stopped the reading.
  const std::optional<std::string>& failure() const { return failure_; }

 private:
  AiProtocol protocol_;
  const AiDeltaSink& on_delta_;
  std::size_t max_body_;
  Kind kind_ = Kind::kNone;
  int status_ = 0;
  std::string body_;
  AiStreamState stream_;
  std::optional<std::string> failure_;
};

// The stored key, read on the blocking pool while watching for an abort.
Result<std::string> read_key(const std::string& provider, const AiGenerationContext& context) {
  auto job = start_blocking<Result<std::string>>(context.runtime,
                                                 [provider] { return read_ai_key(provider); });
  if (!wait_unless_aborted(job, context.abort)) return kCancelled;
  auto result = take_blocking_result(job);
  if (!result) return make_error("ai_key_store_error");
  return std::move(*result);
}

}  // namespace

bool is_event_stream(const std::optional<std::string>& content_type) {
  if (!content_type || content_type->empty()) return false;
  for (unsigned char c : *content_type)
    if (c != '\t' && (c < 0x20 || c > 0x7E)) return false;
  return content_type->find("text/event-stream") != std::string::npos;
}

Result<std::string> run_ai_generation(AiGenerateRequest request,
                                      const AiGenerationContext& context) {
  const auto aborted = [&] { return context.abort.is_aborted(); };
  if (aborted()) return kCancelled;

  auto base = validate_ai_generate_request(request);
  if (!base) return std::move(base).take_error();
  if (aborted()) return kCancelled;

  std::string key;
  if (request.requires_key) {
    auto stored = read_key(request.provider, context);
    if (!stored) return std::move(stored).take_error();
    key = std::move(*stored);
    if (aborted()) return kCancelled;
  }

  auto client = HttpClient::create(HttpLimits{context.limits.generation_connect,
                                              context.limits.generation_idle,
                                              context.limits.generation_total});
  if (!client) return make_error("builder error");

  const std::string user_text = ai_user_text(request.instruction, request.content);
  const auto protocol = parse_ai_protocol(request.protocol);
  if (!protocol) return make_error("ai_protocol_invalid");

  auto http_request = build_ai_generation_request(*protocol, *base, request, key, user_text);
  if (!http_request) return std::move(http_request).take_error();
  if (!key.empty() && !may_carry_api_key(*base)) return make_error("ai_endpoint_invalid");
  if (aborted()) return kCancelled;

  GenerationReceiver receiver(*protocol, context.on_delta, context.limits);
  const HttpOutcome outcome = client->perform(*http_request, receiver, &context.abort);
  switch (outcome) {
    case HttpOutcome::kAborted:
      return kCancelled;
    case HttpOutcome::kTimedOut:
    case HttpOutcome::kNetworkError:
      return make_error(classify_ai_send_error(outcome));
    case HttpOutcome::kComplete:
    case HttpOutcome::kStoppedByReceiver:
      break;
  }
  if (receiver.failure()) return make_error(*receiver.failure());
  if (aborted()) return kCancelled;

  switch (receiver.kind()) {
    case GenerationReceiver::Kind::kError:
      return make_error(ai_redacted_http_error_text(static_cast<std::uint16_t>(receiver.status()),
                                                    lossy_utf8(receiver.body()), key));
    case GenerationReceiver::Kind::kStream:
      return finish_ai_stream(receiver.stream(), *protocol, context.on_delta);
    case GenerationReceiver::Kind::kWhole: {
      auto reply = parse_json_value(lossy_utf8(receiver.body()));
      if (!reply) return make_error("ai_response_invalid");
      return extract_ai_reply_text(*reply, *protocol);
    }
    case GenerationReceiver::Kind::kNone:
      break;
  }
  return make_error("ai_network_error");
}

}  // namespace vorlane::ai
