#include "core/app_state.h"

namespace vorlane {

// Function-local statics give the one-time, thread-safe first use.
Locked<std::map<std::string, PreviewData>>& preview_store() {
  static Locked<std::map<std::string, PreviewData>> table;
  return table;
}

std::atomic<std::uint64_t>& preview_window_counter() {
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

std::atomic<std::uint64_t>& pdf_export_counter() {
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

}  // namespace vorlane
