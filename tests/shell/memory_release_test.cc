// When the web processes give back caches and free pages: at every check
// above a few dozen megabytes, whatever the machine's memory, while the
// strict release and the limit stay WebKit's own.
#include "shell/logic/memory_release.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace vorlane::shell {
namespace {

TEST(ShellMemoryRelease, CheapReleaseStartsAtTheSameSizeOnEveryMachine) {
  struct Case {
    const char* name;
    std::uint64_t ram_megabytes;
    unsigned limit_megabytes;
    double release_above_megabytes;
  };
  const std::vector<Case> cases = {
      {"memory unknown", 0, 3072, 32},
      {"large machine", 65536, 3072, 32},
      {"exactly the largest limit", 3072, 3072, 32},
      {"small machine", 2048, 2048, 32},
      // Too little memory for the fixed size below the strict fraction:
      // half of the strict threshold instead.
      {"tiny machine", 48, 48, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const MemoryReleaseThresholds thresholds = web_process_release_thresholds(c.ram_megabytes);
    EXPECT_EQ(thresholds.limit_megabytes, c.limit_megabytes);
    EXPECT_DOUBLE_EQ(thresholds.strict_fraction, 0.5);
    EXPECT_NEAR(thresholds.conservative_fraction * thresholds.limit_megabytes,
                c.release_above_megabytes, 1e-9);
    // WebKit ignores settings whose conservative threshold is not strictly
    // between 0 and the strict one.
    EXPECT_GT(thresholds.conservative_fraction, 0);
    EXPECT_LT(thresholds.conservative_fraction, thresholds.strict_fraction);
  }
}

}  // namespace
}  // namespace vorlane::shell
