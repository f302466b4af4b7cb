// One AI generation: checks the request, reads the provider's key, sends
// the instruction and the Markdown text to the provider in its protocol and
// decodes the reply, streaming deltas to the page while it arrives.
#pragma once

#include <string>

#include "ai/ai_abort.h"
#include "ai/ai_limits.h"
#include "ai/ai_request.h"
#include "ai/ai_stream.h"
#include "base/result.h"
#include "core/runtime.h"

namespace vorlane::ai {

struct AiGenerationContext {
  Runtime& runtime;          // its blocking pool reads the key
  const AbortHandle& abort;  // checked before every step and during the transfer
  AiDeltaSink on_delta;      // receives the deltas of a streamed reply
  AiLimits limits;
};

// Runs the generation and returns the final, trimmed answer text or an
// error string. Steps, each ended by its first failure: validation
// (validate_ai_generate_request), the key (read on the blocking pool when
// `requiresKey`; "ai_key_store_error" when that job ends without a result),
// the HTTP client ("builder error"), the protocol ("ai_protocol_invalid"),
// the request (URL, headers, body; a key never goes over plain http to a
// non-loopback host: "ai_endpoint_invalid"), sending and reading the reply
// ("ai_request_timeout" / "ai_network_error"), and decoding it: "ai_http_"
// errors with the key redacted for unsuccessful statuses, the event stream
// for a "text/event-stream" reply, one JSON document otherwise. An abort
// seen at any step ends it with "ai_cancelled"; nothing is sent to the
// provider or the page after that.
Result<std::string> run_ai_generation(AiGenerateRequest request,
                                      const AiGenerationContext& context);

// Whether a reply with this content type is an event stream: the value is
// made only of visible ASCII and tabs and contains "text/event-stream"
// (case-sensitive).
bool is_event_stream(const std::optional<std::string>& content_type);

}  // namespace vorlane::ai
