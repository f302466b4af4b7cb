// The registration of running generations in ai_requests() (core/
// app_state.h), through which cancel_ai_request reaches them, and the
// memory of cancellations that arrive before their generation registered.
//
// Every function here takes or expects ai_requests().mutex, the only lock
// of the registry; nothing waits while holding it (reading the limits takes
// only their own short, never nested lock).
#pragma once

#include <memory>
#include <string>

#include "core/app_state.h"

namespace vorlane::ai {

// Creates the abort handle of a generation and registers it under
// `request_id`, replacing (not aborting) a handle registered under the same
// id. When a cancellation for this id arrived shortly before (see below),
// the handle comes back already aborted and is not registered.
std::shared_ptr<AbortHandle> register_ai_generation(const std::string& request_id);

// Removes the entry under `request_id` if it still holds `handle`; an entry
// that a later generation with the same id put there stays.
void unregister_ai_generation(const std::string& request_id,
                              const std::shared_ptr<AbortHandle>& handle);

// Remembers, for a short while (AiLimits::early_cancel_memory), that
// `request_id` was cancelled while no generation ran under it, so that a
// generation whose task had not registered yet ends at once with
// "ai_cancelled" instead of running on unseen. The caller holds
// ai_requests().mutex.
void remember_unmatched_ai_cancel(const std::string& request_id);

}  // namespace vorlane::ai
