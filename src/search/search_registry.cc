#include "search/search_registry.h"

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>

namespace vorlane::search {
namespace {

// Stray cancellations kept at most, so that they cannot pile up.
constexpr std::size_t kRememberedCancels = 64;

struct Registry {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<CancelFlag>> running;
  std::deque<std::string> early_cancels;
};

Registry& registry() {
  static Registry table;
  return table;
}

}  // namespace

std::shared_ptr<CancelFlag> register_search(const std::string& search_id) {
  auto flag = std::make_shared<CancelFlag>(false);
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  auto early = std::find(table.early_cancels.begin(), table.early_cancels.end(), search_id);
  if (early != table.early_cancels.end()) {
    table.early_cancels.erase(early);
    flag->store(true);
    return flag;
  }
  table.running[search_id] = flag;
  return flag;
}

void unregister_search(const std::string& search_id, const std::shared_ptr<CancelFlag>& flag) {
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  auto it = table.running.find(search_id);
  if (it != table.running.end() && it->second == flag) table.running.erase(it);
}

void cancel_search(const std::string& search_id) {
  Registry& table = registry();
  std::lock_guard lock(table.mutex);
  auto it = table.running.find(search_id);
  if (it != table.running.end()) {
    it->second->store(true);
    table.running.erase(it);
    return;
  }
  if (std::find(table.early_cancels.begin(), table.early_cancels.end(), search_id) !=
      table.early_cancels.end())
    return;
  if (table.early_cancels.size() >= kRememberedCancels) table.early_cancels.pop_front();
  table.early_cancels.push_back(search_id);
}

}  // namespace vorlane::search
