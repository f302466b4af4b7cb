#include "update/reachability.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "update/http_fetch.h"

namespace vorlane::update {
namespace {

// Closes every socket it holds when it goes.
class Sockets {
 public:
  Sockets() = default;
  Sockets(const Sockets&) = delete;
  Sockets& operator=(const Sockets&) = delete;
  ~Sockets() {
    for (const pollfd& entry : entries_)
      if (entry.fd >= 0) ::close(entry.fd);
  }
  void add(int fd) { entries_.push_back({fd, POLLOUT, 0}); }
  std::vector<pollfd>& entries() { return entries_; }

 private:
  std::vector<pollfd> entries_;
};

struct AddressListFree {
  void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

bool is_digits(std::string_view text) {
  if (text.empty()) return false;
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

Result<ServerAddress> server_address_of(std::string_view url) {
  if (!is_https_url(url)) return make_error("not an https address");
  std::string_view rest = url.substr(std::string_view("https://").size());
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  // Credentials before the host are not part of where it connects.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority.remove_prefix(at + 1);
  ServerAddress server;
  std::string_view port;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return make_error("an IPv6 host without its ']'");
    server.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return make_error("text after the IPv6 host");
      port = after.substr(1);
    }
  } else {
    const std::size_t colon = authority.rfind(':');
    server.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) port = authority.substr(colon + 1);
  }
  if (server.host.empty()) return make_error("no host");
  // A name the system resolver may read otherwise than libcurl (an
  // international name, percent-escapes, an IPv6 zone) is left to libcurl.
  for (const char c : server.host) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '-' || c == ':';
    if (!plain) return make_error("a host name only libcurl reads");
  }
  if (port.empty()) {
    server.port = "443";
  } else if (is_digits(port) && port.size() <= 5 && std::atoi(std::string(port).c_str()) > 0 &&
             std::atoi(std::string(port).c_str()) <= 65535) {
    server.port = std::string(port);
  } else {
    return make_error("the port is not a number from 1 to 65535");
  }
  return server;
}

bool proxy_configured() {
  return proxy_configured([](const char* name) -> const char* { return std::getenv(name); });
}

bool proxy_configured(const std::function<const char*(const char*)>& lookup) {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    const char* value = lookup(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

Status reach(const ServerAddress& server, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (const int failed = getaddrinfo(server.host.c_str(), server.port.c_str(), &hints, &found);
      failed != 0) {
    const std::string why = failed == EAI_SYSTEM ? std::strerror(errno) : gai_strerror(failed);
    return make_error("cannot resolve " + server.host + ": " + why);
  }
  const std::unique_ptr<addrinfo, AddressListFree> addresses(found);

  const std::string where = server.host + " port " + server.port;
  Sockets pending;
  int last_error = 0;
  for (const addrinfo* address = addresses.get(); address != nullptr; address = address->ai_next) {
    const int fd = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address->ai_protocol);
    if (fd < 0) {
      last_error = errno;
      continue;
    }
    if (::connect(fd, address->ai_addr, address->ai_addrlen) == 0) {
      ::close(fd);
      return ok_status();
    }
    if (errno != EINPROGRESS) {
      last_error = errno;
      ::close(fd);
      continue;
    }
    pending.add(fd);
  }

  // Each socket reports once, writable on success or with its error; one
  // that failed is closed and left out of the wait (poll skips a negative
  // descriptor).
  std::vector<pollfd>& waiting = pending.entries();
  std::size_t open = waiting.size();
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return make_error("cannot connect to " + where + ": timed out");
    const int ready = ::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return make_error("cannot connect to " + where + ": " + std::strerror(errno));
    }
    for (pollfd& entry : waiting) {
      if (entry.fd < 0 || entry.revents == 0) continue;
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
      if (error == 0) return ok_status();
      last_error = error;
      ::close(entry.fd);
      entry.fd = -1;
      entry.revents = 0;
      --open;
    }
  }
  return make_error("cannot connect to " + where + ": " +
                    (last_error != 0 ? std::strerror(last_error) : "no address to connect to"));
}

}  // namespace vorlane::update
