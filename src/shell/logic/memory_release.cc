#include "shell/logic/memory_release.h"

#include <algorithm>

namespace vorlane::shell {

MemoryReleaseThresholds web_process_release_thresholds(std::uint64_t ram_megabytes) {
  const unsigned limit =
      ram_megabytes == 0
          ? kMaxMemoryLimitMegabytes
          : static_cast<unsigned>(std::min<std::uint64_t>(ram_megabytes, kMaxMemoryLimitMegabytes));
  double conservative = static_cast<double>(kReleaseCachesAboveMegabytes) / limit;
  // WebKit refuses a conservative threshold that is not below the strict one.
  if (conservative >= kStrictReleaseFraction) conservative = kStrictReleaseFraction / 2;
  return {limit, conservative, kStrictReleaseFraction};
}

}  // namespace vorlane::shell
