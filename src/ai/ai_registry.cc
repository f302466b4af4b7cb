#include "ai/ai_registry.h"

#include <chrono>
#include <map>

#include "ai/ai_limits.h"

namespace vorlane::ai {
namespace {

using Clock = std::chrono::steady_clock;

// Bound on remembered ids, so that a flood of stray cancellations cannot
// grow the table without limit; the oldest goes first.
constexpr std::size_t kMaxRememberedCancels = 256;

// Request id → when the remembered cancellation expires. Guarded by
// ai_requests().mutex.
std::map<std::string, Clock::time_point>& early_cancels() {
  static std::map<std::string, Clock::time_point> table;
  return table;
}

void forget_expired(Clock::time_point now) {
  auto& table = early_cancels();
  for (auto it = table.begin(); it != table.end();) it = it->second <= now ? table.erase(it) : ++it;
}

}  // namespace

std::shared_ptr<AbortHandle> register_ai_generation(const std::string& request_id) {
  auto handle = std::make_shared<AbortHandle>();
  auto& registry = ai_requests();
  std::lock_guard lock(registry.mutex);
  forget_expired(Clock::now());
  auto remembered = early_cancels().find(request_id);
  if (remembered != early_cancels().end()) {
    early_cancels().erase(remembered);
    handle->abort();
    return handle;
  }
  registry.value[request_id] = handle;
  return handle;
}

void unregister_ai_generation(const std::string& request_id,
                              const std::shared_ptr<AbortHandle>& handle) {
  auto& registry = ai_requests();
  std::lock_guard lock(registry.mutex);
  auto it = registry.value.find(request_id);
  if (it != registry.value.end() && it->second == handle) registry.value.erase(it);
}

void remember_unmatched_ai_cancel(const std::string& request_id) {
  const auto now = Clock::now();
  forget_expired(now);
  auto& table = early_cancels();
  if (table.size() >= kMaxRememberedCancels && table.find(request_id) == table.end()) {
    auto oldest = table.begin();
    for (auto it = table.begin(); it != table.end(); ++it)
      if (it->second < oldest->second) oldest = it;
    table.erase(oldest);
  }
  table[request_id] = now + ai_limits().early_cancel_memory;
}

}  // namespace vorlane::ai
