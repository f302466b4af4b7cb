// Time limits and size bounds of the AI commands, in one place so that
// tests can shorten them instead of waiting minutes.
#pragma once

#include <chrono>
#include <cstddef>

namespace vorlane::ai {

struct AiLimits {
  // A generation's HTTP client.
  std::chrono::milliseconds generation_connect{15'000};
  std::chrono::milliseconds generation_idle{120'000};
  std::chrono::milliseconds generation_total{600'000};
  // A model listing's HTTP client and its budget for all pages.
  std::chrono::milliseconds listing_connect{10'000};
  std::chrono::milliseconds listing_page{20'000};
  std::chrono::milliseconds listing_budget{30'000};
  // Bodies read whole (error replies, whole replies, model pages) and the
  // answer text accumulated from a stream; more is "ai_response_invalid".
  std::size_t max_body_bytes = 32u << 20;
  std::size_t max_stream_text_bytes = 16u << 20;
  // How long a command waits for the keyring: a locked keyring asks an
  // unlock prompt, which may never be answered (or never shown, with no
  // prompter running); past this the command answers "ai_keyring_locked".
  std::chrono::milliseconds keyring_wait{60'000};
  // How long a cancellation for a request id that has not registered yet
  // is remembered.
  std::chrono::milliseconds early_cancel_memory{60'000};
};

// The limits in force; a copy, so a running command keeps the values it
// started with.
AiLimits ai_limits();

// Replaces the limits for the commands that start afterwards (tests).
void set_ai_limits(const AiLimits& limits);

}  // namespace vorlane::ai
