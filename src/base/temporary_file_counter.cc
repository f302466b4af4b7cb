#include "base/temporary_file_counter.h"

namespace vorlane {

std::atomic<std::uint64_t>& temporary_file_counter() {
  // A function-local static: initialised once, thread-safely, on first use.
  static std::atomic<std::uint64_t> counter{1};
  return counter;
}

}  // namespace vorlane
