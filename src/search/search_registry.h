// The running searches in files by the id the page gave each, through
// which cancel_workspace_search reaches them, and the memory of
// cancellations that arrive before their search has started (the search
// starts on the worker pool, the cancellation runs at once).
#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace vorlane::search {

using CancelFlag = std::atomic<bool>;

// Registers a search under `search_id` and gives its flag; the flag comes
// back already set, and unregistered, when that id was cancelled before.
std::shared_ptr<CancelFlag> register_search(const std::string& search_id);

// Removes the entry under `search_id` if it still holds `flag`.
void unregister_search(const std::string& search_id, const std::shared_ptr<CancelFlag>& flag);

// Sets the flag of the search under `search_id`, or remembers the id (the
// last 64 such ids) for a search still to come. Never fails.
void cancel_search(const std::string& search_id);

}  // namespace vorlane::search
