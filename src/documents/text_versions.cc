#include "documents/text_versions.h"

#include <deque>
#include <map>
#include <mutex>
#include <utility>

namespace vorlane {
namespace {

struct Versions {
  std::mutex mutex;
  std::map<std::string, std::string> hashes;
  // Names in the order they were noted, for dropping the oldest.
  std::deque<std::string> order;
};

Versions& versions() {
  static Versions table;
  return table;
}

}  // namespace

void remember_text_version(const std::string& version, std::string hash) {
  Versions& table = versions();
  std::lock_guard lock(table.mutex);
  const auto [entry, added] = table.hashes.insert_or_assign(version, std::move(hash));
  if (!added) return;
  table.order.push_back(version);
  if (table.order.size() > kKeptTextVersions) {
    table.hashes.erase(table.order.front());
    table.order.pop_front();
  }
}

std::optional<std::string> text_version_hash(const std::string& version) {
  Versions& table = versions();
  std::lock_guard lock(table.mutex);
  const auto entry = table.hashes.find(version);
  if (entry == table.hashes.end()) return std::nullopt;
  return entry->second;
}

}  // namespace vorlane
