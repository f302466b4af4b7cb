#include "ai/ai_limits.h"

#include <mutex>

namespace vorlane::ai {
namespace {

std::mutex& limits_mutex() {
  static std::mutex mutex;
  return mutex;
}

AiLimits& current_limits() {
  static AiLimits limits;
  return limits;
}

}  // namespace

AiLimits ai_limits() {
  std::lock_guard lock(limits_mutex());
  return current_limits();
}

void set_ai_limits(const AiLimits& limits) {
  std::lock_guard lock(limits_mutex());
  current_limits() = limits;
}

}  // namespace vorlane::ai
