#include "base/background_close.h"

#include <system_error>
#include <thread>
#include <utility>

namespace vorlane {

void close_in_background(UniqueFd fd) {
  if (!fd.valid()) return;
  const int raw = fd.release();
  try {
    std::thread([raw] { UniqueFd closing(raw); }).detach();
  } catch (const std::system_error&) {
    // No thread to be had: closed here.
    UniqueFd closing(raw);
  }
}

}  // namespace vorlane
