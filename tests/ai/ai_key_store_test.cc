// The API key store on a real Secret Service keyring (the throw-away one of
// scripts/run-native-tests.sh), through set_ai_api_key / has_ai_api_key and
// the key a generation reads; plus the texts when no keyring answers.
#include "ai/ai_key_store.h"

#include <gtest/gtest.h>
#include <libsecret/secret.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

#include "ai/ai_limits.h"
#include "ai/ai_test_support.h"
#include "ai/fake_provider.h"

namespace vorlane {
namespace {

using testing::CommandHarness;
using testing::FakeProvider;
using testing::RecordedRequest;

Reply set_key(CommandHarness& harness, const std::string& provider, const std::string& key) {
  return harness.call("set_ai_api_key", Json{{"provider", provider}, {"apiKey", key}});
}

Reply has_key(CommandHarness& harness, const std::string& provider) {
  return harness.call("has_ai_api_key", Json{{"provider", provider}});
}

// The entry as another program sees it: the schema and attributes the
// store documents.
const SecretSchema* outside_schema() {
  static const SecretSchema schema = [] {
    SecretSchema s{};
    s.name = "com.vorlane.desktop.ai";
    s.flags = SECRET_SCHEMA_NONE;
    s.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
    s.attributes[1] = {"username", SECRET_SCHEMA_ATTRIBUTE_STRING};
    return s;
  }();
  return &schema;
}

void write_outside(const std::string& provider, const std::string& bytes) {
  SecretValue* value =
      secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
  GError* error = nullptr;
  secret_password_store_binary_sync(outside_schema(), SECRET_COLLECTION_DEFAULT, "outside", value,
                                    nullptr, &error, "service", "com.vorlane.desktop.ai",
                                    "username", provider.c_str(), nullptr);
  secret_value_unref(value);
  ASSERT_EQ(error, nullptr) << error->message;
}

std::optional<std::string> lookup_outside(const std::string& provider) {
  GError* error = nullptr;
  gchar* secret =
      secret_password_lookup_sync(outside_schema(), nullptr, &error, "service",
                                  "com.vorlane.desktop.ai", "username", provider.c_str(), nullptr);
  if (error != nullptr) g_error_free(error);
  if (secret == nullptr) return std::nullopt;
  std::string text(secret);
  secret_password_free(secret);
  return text;
}

TEST(AiKeyStoreTest, InvalidProviderIdsNeverReachTheStore) {
  CommandHarness harness;
  for (const std::string& id :
       {std::string(), std::string(" openai"), std::string("openai "), std::string("open ai"),
        std::string("open.ai"), std::string("a/b"), std::string("\xC3\xBCmlaut"),
        std::string("tab\t"), std::string(65, 'a')}) {
    for (const auto& reply :
         {set_key(harness, id, "sk-1"), set_key(harness, id, ""), has_key(harness, id)}) {
      ASSERT_FALSE(reply.ok()) << "'" << id << "'";
      EXPECT_EQ(reply.error(), "ai_provider_invalid") << "'" << id << "'";
    }
    EXPECT_EQ(ai::read_ai_key(id).error(), "ai_provider_invalid");
  }
  for (const char* id : {"deepseek", "A-z_0-9", "_", "-"})
    EXPECT_TRUE(ai::is_valid_provider_id(id));
  EXPECT_TRUE(ai::is_valid_provider_id(std::string(64, 'a')));
}

TEST(AiKeyStoreTest, StoreTrimReplaceAndRemove) {
  VORLANE_REQUIRE_KEYRING();
  CommandHarness harness;
  const std::string provider = testing::unique_provider("store");

  auto reply = has_key(harness, provider);
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(*reply, false);

  reply = set_key(harness, provider, " \t sk-first \r\n\xE3\x80\x80");
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_TRUE(reply->is_null());
  EXPECT_EQ(*has_key(harness, provider), true);
  EXPECT_EQ(*ai::read_ai_key(provider), "sk-first");
  // It lives in the keyring, where another program finds it.
  EXPECT_EQ(lookup_outside(provider), "sk-first");

  ASSERT_TRUE(set_key(harness, provider, "sk-second").ok());
  EXPECT_EQ(*ai::read_ai_key(provider), "sk-second");

  // A blank key removes the entry; removing again is no error.
  for (int i = 0; i < 2; ++i) {
    reply = set_key(harness, provider, " \n\t ");
    ASSERT_TRUE(reply.ok()) << reply.error();
    EXPECT_TRUE(reply->is_null());
  }
  EXPECT_EQ(*has_key(harness, provider), false);
  EXPECT_EQ(ai::read_ai_key(provider).error(), "ai_key_missing");
  EXPECT_EQ(lookup_outside(provider), std::nullopt);
}

TEST(AiKeyStoreTest, KeysLongerThanTheLimitAreRefused) {
  VORLANE_REQUIRE_KEYRING();
  CommandHarness harness;
  const std::string provider = testing::unique_provider("long");
  const std::string too_long_text =
      "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";
  std::string emoji_1280;  // 640 characters beyond the BMP: 1280 UTF-16 units
  for (int i = 0; i < 640; ++i) emoji_1280 += "\xF0\x9F\x98\x80";

  ASSERT_TRUE(set_key(harness, provider, std::string(1280, 'k')).ok());
  ASSERT_TRUE(set_key(harness, provider, emoji_1280).ok());
  for (const std::string& key : {std::string(1281, 'k'), emoji_1280 + "k"}) {
    auto reply = set_key(harness, provider, "  " + key + "  ");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), too_long_text);
  }
  // The key stored before stays.
  EXPECT_EQ(*ai::read_ai_key(provider), emoji_1280);
  ASSERT_TRUE(set_key(harness, provider, "").ok());
}

TEST(AiKeyStoreTest, SecretsWrittenByOtherPrograms) {
  VORLANE_REQUIRE_KEYRING();
  CommandHarness harness;
  const std::string blank = testing::unique_provider("blank");
  write_outside(blank, "  \t ");
  EXPECT_EQ(*has_key(harness, blank), false);
  EXPECT_EQ(*ai::read_ai_key(blank), "  \t ");  // returned as stored

  const std::string binary = testing::unique_provider("binary");
  write_outside(binary, std::string("\xFF\xFE\x00", 3));
  auto reply = has_key(harness, binary);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "Data is not UTF-8 encoded");
  EXPECT_EQ(ai::read_ai_key(binary).error(), "ai_key_missing");

  for (const auto& provider : {blank, binary}) ASSERT_TRUE(set_key(harness, provider, "").ok());
}

TEST(AiKeyStoreTest, ConcurrentCallsForManyProviders) {
  VORLANE_REQUIRE_KEYRING();
  CommandHarness harness;
  std::vector<std::future<Reply>> replies;
  std::vector<std::string> providers;
  for (int i = 0; i < 8; ++i) {
    providers.push_back(testing::unique_provider("many" + std::to_string(i)));
    replies.push_back(testing::start_call(
        harness, "set_ai_api_key",
        Json{{"provider", providers.back()}, {"apiKey", "sk-" + std::to_string(i)}}));
  }
  for (auto& reply : replies) {
    auto result = reply.get();
    EXPECT_TRUE(result.ok()) << result.error();
  }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(*ai::read_ai_key(providers[i]), "sk-" + std::to_string(i));
    ASSERT_TRUE(set_key(harness, providers[i], "").ok());
  }
}

TEST(AiKeyStoreTest, NoSecretServiceGivesTheAccessText) {
  // In a child process whose session bus does not exist, so that no real
  // keyring can answer.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlane-test-bus", 1);
        CommandHarness harness;
        const auto has = has_key(harness, "deepseek");
        const auto set = set_key(harness, "deepseek", "sk-1");
        const auto read = ai::read_ai_key("deepseek");
        std::fprintf(stderr, "has=[%s] set=[%s] read=[%s]\n", has.ok() ? "ok" : has.error().c_str(),
                     set.ok() ? "ok" : set.error().c_str(),
                     read.ok() ? "ok" : read.error().c_str());
        std::exit(0);
      },
      ::testing::ExitedWithCode(0),
      "has=\\[Couldn't access platform secure storage: [^]]+\\] "
      "set=\\[Couldn't access platform secure storage: [^]]+\\] read=\\[ai_key_missing\\]");
}

// A locked keyring whose unlock prompt nobody answers: a session bus that
// takes the connection and then never says a word, so that every keyring
// call waits. Runs in a child process (its bus address and waits are its
// own) and gives what the child printed; "timed out" when the child still
// had not finished after two minutes.
std::string run_with_silent_bus(const std::function<std::string()>& calls) {
  int output[2];
  if (::pipe(output) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(output[0]);
    const std::string socket_path =
        std::string(std::getenv("TMPDIR") != nullptr ? std::getenv("TMPDIR") : "/tmp") +
        "/vorlane-silent-bus-" + std::to_string(::getpid());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket_path.c_str());
    ::unlink(socket_path.c_str());
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 16) != 0) {
      ::_exit(2);
    }
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + socket_path).c_str(), 1);
    const std::string text = calls();
    (void)!::write(output[1], text.data(), text.size());
    ::unlink(socket_path.c_str());
    ::_exit(0);
  }
  ::close(output[1]);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      ::close(output[0]);
      return "timed out";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::string text;
  char buffer[512];
  for (ssize_t got; (got = ::read(output[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(output[0]);
  return text;
}

TEST(AiKeyStoreTest, AKeyringThatNeverAnswersIsReportedLockedInBoundedTime) {
  const std::string outcome = run_with_silent_bus([] {
    ai::AiLimits limits = ai::ai_limits();
    limits.keyring_wait = std::chrono::milliseconds(500);
    ai::set_ai_limits(limits);
    CommandHarness harness;
    const auto text = [](const Reply& reply) { return reply.ok() ? "ok" : reply.error(); };
    return "has=" + text(has_key(harness, "deepseek")) +
           " set=" + text(set_key(harness, "deepseek", "sk-1")) +
           " clear=" + text(set_key(harness, "deepseek", "")) + " models=" +
           text(harness.call("list_ai_models", Json{{"request",
                                                     {{"provider", "deepseek"},
                                                      {"protocol", "openai"},
                                                      {"baseUrl", "https://127.0.0.1:1/v1"},
                                                      {"requiresKey", true}}}}));
  });
  EXPECT_EQ(outcome,
            "has=ai_keyring_locked set=ai_keyring_locked clear=ai_keyring_locked "
            "models=ai_keyring_locked");
}

// --- the key in generations and listings ---------------------------------

TEST(AiStoredKeyTest, GenerationsSendTheStoredKey) {
  VORLANE_REQUIRE_KEYRING();
  const std::string key = "sk-stored-42";
  FakeProvider provider([&](const RecordedRequest& request, std::size_t index) {
    if (index >= 2)
      return testing::http_reply(
          401, R"x({"error":{"message":"Incorrect API key sk-stored-42 (sk-stored-42)"}})x");
    return testing::http_reply(200, R"({"choices":[{"message":{"content":"ok"}}],)"
                                    R"("content":[{"type":"text","text":"ok"}]})");
  });
  CommandHarness harness;
  const std::string id = testing::unique_provider("gen");
  ASSERT_TRUE(set_key(harness, id, "  " + key + "\n").ok());

  Json request = testing::generate_request(provider.url());
  request["provider"] = id;
  request["requiresKey"] = true;
  auto reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(provider.requests().back().header("authorization"), "Bearer " + key);

  request["protocol"] = "anthropic";
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(provider.requests().back().header("x-api-key"), key);

  // The provider quotes the key back: it never reaches the page.
  request["protocol"] = "openai";
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_http_401: Incorrect API key [redacted] ([redacted])");
  // Without a key nothing is replaced.
  request["requiresKey"] = false;
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_http_401: Incorrect API key sk-stored-42 (sk-stored-42)");

  // The listing reads the same key when none is typed.
  reply = harness.call(
      "list_ai_models",
      Json{{"request", testing::models_request(provider.url(), "openai", nullptr, true, id)}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_http_401: Incorrect API key [redacted] ([redacted])");
  EXPECT_EQ(provider.requests().back().header("authorization"), "Bearer " + key);
  ASSERT_TRUE(set_key(harness, id, "").ok());
}

TEST(AiStoredKeyTest, KeysThatMustNotBeSent) {
  VORLANE_REQUIRE_KEYRING();
  FakeProvider provider([](const RecordedRequest&, std::size_t) {
    return testing::http_reply(200, R"({"choices":[{"message":{"content":"ok"}}]})");
  });
  CommandHarness harness;
  const std::string id = testing::unique_provider("unsendable");
  Json request = testing::generate_request(provider.url());
  request["provider"] = id;
  request["requiresKey"] = true;

  // Nothing stored.
  auto reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_key_missing");

  // A line break inside the key cannot go into a header.
  ASSERT_TRUE(set_key(harness, id, "sk-a\nb").ok());
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_network_error");

  // A key never goes in clear to a host off this machine's loopback.
  ASSERT_TRUE(set_key(harness, id, "sk-ok").ok());
  request["baseUrl"] = "http://0.0.0.0:" + std::to_string(provider.port()) + "/v1";
  reply = harness.call("generate_ai_text", testing::generate_args(request));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "ai_endpoint_invalid");

  EXPECT_EQ(provider.request_count(), 0u);
  ASSERT_TRUE(set_key(harness, id, "").ok());
}

}  // namespace
}  // namespace vorlane
