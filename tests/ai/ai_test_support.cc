#include "ai/ai_test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "ai/ai_key_store.h"

namespace vorlane::testing {

Json generate_request(const std::string& base_url) {
  return Json{{"provider", "local"},  {"protocol", "openai"}, {"baseUrl", base_url}, {"model", "m"},
              {"instruction", "Fix"}, {"content", "Hello"},   {"requiresKey", false}};
}

Json generate_args(const Json& request, const std::string& request_id) {
  return Json{{"request", request},
              {"requestId", request_id},
              {"onDelta", "__CHANNEL__:" + std::to_string(kDeltaChannel)}};
}

Json models_request(const std::string& base_url, const std::string& protocol, const Json& api_key,
                    bool requires_key, const std::string& provider) {
  return Json{{"provider", provider},
              {"protocol", protocol},
              {"baseUrl", base_url},
              {"apiKey", api_key},
              {"requiresKey", requires_key}};
}

std::future<Reply> start_call(CommandHarness& harness, const std::string& name,
                              const Json& arguments) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto future = promise->get_future();
  CommandCall call{name, arguments, "main",
                   [promise](Reply reply) { promise->set_value(std::move(reply)); }};
  if (!harness.dispatcher().invoke(std::move(call)))
    promise->set_value(make_error(command_not_found(name)));
  return future;
}

std::vector<Json> deltas(CommandHarness& harness) {
  std::vector<Json> out;
  for (const auto& message : harness.shell().channel_messages())
    if (message.channel.id == static_cast<std::uint64_t>(kDeltaChannel))
      out.push_back(message.message);
  return out;
}

Json delta(const std::string& text, const std::string& reasoning) {
  return Json{{"text", text}, {"reasoning", reasoning}};
}

bool keyring_allowed(std::string* why) {
  if (std::getenv("VORLANE_TEST_HOME") == nullptr) {
    *why =
        "keyring tests run only inside scripts/run-native-tests.sh, which starts a private "
        "D-Bus session with a throw-away keyring (the user's own keyring is never touched)";
    return false;
  }
  static const std::string probe_error = [] {
    auto probe = ai::check_ai_key_present("vorlane-keyring-probe");
    return probe.ok() ? std::string() : probe.error();
  }();
  // Inside the runner's session the keyring must answer: report clearly.
  EXPECT_EQ(probe_error, "") << "the test runner's keyring does not answer";
  if (!probe_error.empty()) {
    *why = "no Secret Service answers: " + probe_error;
    return false;
  }
  return true;
}

std::string unique_provider(const std::string& stem) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string id = stem + "-" + std::to_string(getpid());
  if (info != nullptr) id += "-" + std::to_string(std::hash<std::string>{}(info->name()) % 100000);
  return id.substr(0, 64);
}

}  // namespace vorlane::testing
