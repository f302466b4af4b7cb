// Checks of a generation request and the resolution of the user's base URL
// into the base that the protocol paths are joined to.
//
// Every failure is a bare code: "ai_content_empty", "ai_content_too_large",
// "ai_model_invalid" or "ai_endpoint_invalid".
#pragma once

#include <cstddef>
#include <string_view>

#include "ai/ai_request.h"
#include "ai/url.h"
#include "base/result.h"

namespace vorlane::ai {

inline constexpr std::size_t kMaxContentBytes = 1'000'000;
inline constexpr std::size_t kMaxModelBytes = 160;

// Checks `content` (non-blank, at most 1,000,000 bytes as sent) and `model`
// (non-blank, at most 160 bytes as sent), in that order, then resolves
// `baseUrl`. Reads no other field.
Result<Url> validate_ai_generate_request(const AiGenerateRequest& request);

// The base URL trimmed of Unicode white space and parsed as an absolute
// http(s) URL with a host, no user name, password, query or fragment (an
// empty "?" or "#" counts); its path loses every trailing "/", then at most
// one of the endings "/chat/completions", "/messages", "/models" (first
// match, case-sensitive), and gets one "/" appended. Anything else:
// "ai_endpoint_invalid".
Result<Url> resolve_ai_endpoint(std::string_view base_url);

// True when every character is an ASCII letter or digit, ".", "_" or "-"
// (the empty text included).
bool is_valid_model_id(std::string_view model);

// `reference` resolved against the resolved base URL, or
// "ai_endpoint_invalid".
Result<Url> join_ai_endpoint(const Url& base, std::string_view reference);

// True for hosts that never leave the machine: 127.0.0.0/8, ::1 and
// "localhost".
bool is_loopback_host(const Url& url);

// Whether an API key may be sent to `url`: always over https, over plain
// http only to a loopback host, so a key never crosses a network in clear.
bool may_carry_api_key(const Url& url);

}  // namespace vorlane::ai
