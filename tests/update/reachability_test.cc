// The updater's look before it loads the network library: where an https
// address connects, when a proxy leaves the question to libcurl, and that
// a server out of reach fails the request while one that listens is
// fetched as before.
#include "update/reachability.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <optional>
#include <string>

#include "update/http_fetch.h"
#include "update/https_test_server.h"

namespace vorlane::update {
namespace {

using namespace std::chrono_literals;

TEST(ReachabilityTest, ServerAddressOfEachFormOfAddress) {
  struct Row {
    const char* url;
    std::optional<std::pair<std::string, std::string>> expected;  // nullopt: an error
  };
  const Row rows[] = {
      {"https://example.org/downloads/latest.json", {{"example.org", "443"}}},
      {"HTTPS://Example.org", {{"Example.org", "443"}}},
      {"https://127.0.0.1:1/latest.json", {{"127.0.0.1", "1"}}},
      {"https://[::1]:8443/x", {{"::1", "8443"}}},
      {"https://[2001:db8::1]/x", {{"2001:db8::1", "443"}}},
      {"https://user:secret@host.example:444/x", {{"host.example", "444"}}},
      {"https://host.example?query", {{"host.example", "443"}}},
      {"https://host.example#part", {{"host.example", "443"}}},
      {"https://host.example:/x", {{"host.example", "443"}}},
      {"https:///no-host", std::nullopt},
      {"https://host.example:http/x", std::nullopt},
      {"https://host.example:70000/x", std::nullopt},
      {"https://host.example:0/x", std::nullopt},
      {"https://[::1/x", std::nullopt},
      {"https://[::1]x/", std::nullopt},
      {"http://example.org/", std::nullopt},
      // Left to libcurl: it reads international names and escapes.
      {"https://b\xc3\xbc"
       "cher.example/x",
       std::nullopt},
      {"https://host%2Eexample/x", std::nullopt},
      {"https://[fe80::1%25eth0]/x", std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.url);
    auto server = server_address_of(row.url);
    ASSERT_EQ(server.ok(), row.expected.has_value()) << (server ? "" : server.error());
    if (!row.expected) continue;
    EXPECT_EQ(server->host, row.expected->first);
    EXPECT_EQ(server->port, row.expected->second);
  }
}

TEST(ReachabilityTest, AnyHttpsProxyVariableLeavesTheQuestionToLibcurl) {
  struct Row {
    std::map<std::string, std::string> environment;
    bool expected;
  };
  const Row rows[] = {
      {{}, false},
      {{{"https_proxy", "http://proxy:3128"}}, true},
      {{{"HTTPS_PROXY", "http://proxy:3128"}}, true},
      {{{"all_proxy", "socks5://proxy"}}, true},
      {{{"ALL_PROXY", "socks5://proxy"}}, true},
      {{{"https_proxy", ""}}, false},
      // Plain http requests' proxy is not used for https.
      {{{"http_proxy", "http://proxy:3128"}}, false},
  };
  for (const Row& row : rows) {
    const bool configured = proxy_configured([&](const char* name) -> const char* {
      const auto found = row.environment.find(name);
      return found == row.environment.end() ? nullptr : found->second.c_str();
    });
    EXPECT_EQ(configured, row.expected) << ::testing::PrintToString(row.environment);
  }
}

// A loopback port nothing listens on: bound, then closed again.
std::string closed_port() {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(fd);
  return std::to_string(ntohs(address.sin_port));
}

TEST(ReachabilityTest, AClosedPortFailsAndAListeningOneIsReached) {
  const auto refused = reach({"127.0.0.1", closed_port()}, 30s);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("cannot connect to 127.0.0.1 port "), std::string::npos)
      << refused.error();
  EXPECT_NE(refused.error().find("refused"), std::string::npos) << refused.error();

  testing::HttpsTestServer server;
  auto address = server_address_of(server.url("/"));
  ASSERT_TRUE(address.ok());
  EXPECT_TRUE(reach(*address, 30s).ok());
}

TEST(ReachabilityTest, TheRequestFailsOnAServerOutOfReachAndFetchesFromOneInReach) {
  if (proxy_configured()) GTEST_SKIP() << "a proxy is configured here: libcurl is asked instead";
  const std::string url = "https://127.0.0.1:" + closed_port() + "/latest.json";
  const auto failed = fetch_text(url, HttpOptions{}, 1024);
  ASSERT_FALSE(failed.ok());
  EXPECT_NE(failed.error().find("the update request to " + url + " failed: cannot connect to"),
            std::string::npos)
      << failed.error();

  testing::HttpsTestServer server;
  testing::HttpsReply reply;
  reply.body = "{\"version\":\"9.9.9\"}";
  server.serve("/latest.json", reply);
  HttpOptions options;
  options.ca_file = server.ca_file();
  const auto fetched = fetch_text(server.url("/latest.json"), options, 1024);
  ASSERT_TRUE(fetched.ok()) << fetched.error();
  EXPECT_EQ(*fetched, "{\"version\":\"9.9.9\"}");
  EXPECT_EQ(server.requests("/latest.json"), 1);
}

}  // namespace
}  // namespace vorlane::update
