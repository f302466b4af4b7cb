#include "ai/ai_registry.h"

#include <chrono>
#include <map>
#include <mutex>

#include "ai/ai_limits.h"

namespace vorlane::ai {
namespace {

using Clock = std::chrono::steady_clock;

// Bound on remembered ids, so that a flood of stray cancellations cannot
// grow the table without limit; the oldest goes first.
constexpr std::size_t kMaxRememberedCancels = 256;

struct Registry {
  std::mutex mutex;
  // Running generations by request id.
  std::map<std::string, std::shared_ptr<AbortHandle>> running;
  // Request id → when the remembered early cancellation expires.
  std::map<std::string, Clock::time_point> early_cancels;
};

Registry& registry() {
  // A function-local static: created once, thread-safely, on first use.
  static Registry table;
  return table;
}

// The caller holds the registry's lock.
void forget_expired(Registry& table, Clock::time_point now) {
  auto& cancels = table.early_cancels;
  for (auto it = cancels.begin(); it != cancels.end();)
    it = it->second <= now ? cancels.erase(it) : ++it;
}

// The caller holds the registry's lock.
void remember_early_cancel(Registry& table, const std::string& request_id) {
  const auto now = Clock::now();
  forget_expired(table, now);
  auto& cancels = table.early_cancels;
  if (cancels.size() >= kMaxRememberedCancels && cancels.find(request_id) == cancels.end()) {
    auto oldest = cancels.begin();
    for (auto it = cancels.begin(); it != cancels.end(); ++it)
      if (it->second < oldest->second) oldest = it;
    cancels.erase(oldest);
  }
  cancels[request_id] = now + ai_limits().early_cancel_memory;
}

}  // namespace

std::shared_ptr<AbortHandle> register_ai_generation(const std::string& request_id) {
  auto handle = std::make_shared<AbortHandle>();
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  forget_expired(table, Clock::now());
  auto remembered = table.early_cancels.find(request_id);
  if (remembered != table.early_cancels.end()) {
    table.early_cancels.erase(remembered);
    handle->abort();
    return handle;
  }
  table.running[request_id] = handle;
  return handle;
}

void unregister_ai_generation(const std::string& request_id,
                              const std::shared_ptr<AbortHandle>& handle) {
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  auto it = table.running.find(request_id);
  if (it != table.running.end() && it->second == handle) table.running.erase(it);
}

void cancel_ai_generation(const std::string& request_id) {
  std::shared_ptr<AbortHandle> handle;
  {
    Registry& table = registry();
    std::lock_guard lock(table.mutex);
    auto it = table.running.find(request_id);
    if (it != table.running.end()) {
      handle = std::move(it->second);
      table.running.erase(it);
    } else {
      remember_early_cancel(table, request_id);
    }
  }
  if (handle) handle->abort();
}

bool is_ai_generation_registered(const std::string& request_id) {
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  return table.running.count(request_id) > 0;
}

std::size_t registered_ai_generation_count() {
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  return table.running.size();
}

}  // namespace vorlane::ai
