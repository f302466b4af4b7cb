// The registry of running AI generations: each generation's abort handle
// under its request id, through which cancel_ai_request reaches it, and the
// memory of cancellations that arrive before their generation registered.
//
// One lock guards the whole registry; nothing waits while holding it
// (reading the limits takes only their own short, never nested lock).
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "ai/ai_abort.h"

namespace vorlane::ai {

// Creates the abort handle of a generation and registers it under
// `request_id`, replacing (not aborting) a handle registered under the same
// id. When a cancellation for this id arrived shortly before (see
// cancel_ai_generation), the handle comes back already aborted and is not
// registered.
std::shared_ptr<AbortHandle> register_ai_generation(const std::string& request_id);

// Removes the entry under `request_id` if it still holds `handle`; an entry
// that a later generation with the same id put there stays.
void unregister_ai_generation(const std::string& request_id,
                              const std::shared_ptr<AbortHandle>& handle);

// Aborts and removes the generation registered under `request_id`. When
// none is, remembers for a short while (AiLimits::early_cancel_memory) that
// the id was cancelled, so that a generation whose task had not registered
// yet ends at once with "ai_cancelled" instead of running on unseen.
// Cancelling again, or an id never used, does nothing more; never fails.
void cancel_ai_generation(const std::string& request_id);

// Whether a generation is registered under `request_id`, and how many are;
// for the tests, which watch registrations come and go.
bool is_ai_generation_registered(const std::string& request_id);
std::size_t registered_ai_generation_count();

}  // namespace vorlane::ai
