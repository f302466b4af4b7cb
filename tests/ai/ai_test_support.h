// Helpers shared by the AI tests: request JSON as the page sends it,
// asynchronous command calls, the deltas a generation sent, shortened time
// limits, and access to the throw-away keyring.
#pragma once

#include <future>
#include <string>
#include <vector>

#include "ai/ai_limits.h"
#include "support/fake_shell.h"

namespace vorlane::testing {

// The channel id the tests pass as `onDelta`.
inline constexpr int kDeltaChannel = 7;

// An AiGenerateRequest in object form: protocol "openai", model "m",
// instruction "Fix", content "Hello", no key required, optional fields
// absent.
Json generate_request(const std::string& base_url);

// The arguments of generate_ai_text with the delta channel.
Json generate_args(const Json& request, const std::string& request_id = "req-1");

// An AiModelsRequest in object form.
Json models_request(const std::string& base_url, const std::string& protocol = "openai",
                    const Json& api_key = nullptr, bool requires_key = false,
                    const std::string& provider = "local");

// Starts a command like the page does and returns the future of its reply.
std::future<Reply> start_call(CommandHarness& harness, const std::string& name,
                              const Json& arguments);

// Messages sent on the delta channel so far, in order.
std::vector<Json> deltas(CommandHarness& harness);

// A delta as the page receives it.
Json delta(const std::string& text, const std::string& reasoning = "");

// Replaces the AI limits for the life of the object.
class ScopedAiLimits {
 public:
  explicit ScopedAiLimits(const ai::AiLimits& limits) { ai::set_ai_limits(limits); }
  ~ScopedAiLimits() { ai::set_ai_limits(ai::AiLimits{}); }
};

// Whether the tests may use the keyring: only inside the private session
// of scripts/run-native-tests.sh (VORLANE_TEST_HOME set), never the user's
// own keyring. Sets `why` when not.
bool keyring_allowed(std::string* why);

// A provider id unique to the running test, so tests running in parallel
// against one keyring never share an entry.
std::string unique_provider(const std::string& stem);

}  // namespace vorlane::testing

// Skips the test when the keyring may not be used. Inside the test runner's
// session the keyring must answer, so a failure to reach it fails there.
#define VORLANE_REQUIRE_KEYRING()                                                              \
  do {                                                                                         \
    std::string why_no_keyring;                                                                \
    if (!::vorlane::testing::keyring_allowed(&why_no_keyring)) GTEST_SKIP() << why_no_keyring; \
  } while (false)
