#include "ai/fake_provider.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace vorlane::testing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Longest a request may take to arrive, and its largest size.
constexpr milliseconds kReadLimit{5000};
constexpr std::size_t kMaxRequestBytes = 16u << 20;

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return out;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string reason_phrase(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 401:
      return "Unauthorized";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

// Reads one request (head and Content-Length body) within kReadLimit.
std::optional<RecordedRequest> read_request(int fd, const std::atomic<bool>& stopping) {
  std::string data;
  const auto deadline = Clock::now() + kReadLimit;
  std::size_t head_end = std::string::npos;
  std::size_t body_length = 0;
  RecordedRequest request;
  for (;;) {
    if (head_end == std::string::npos) {
      head_end = data.find("\r\n\r\n");
      if (head_end != std::string::npos) {
        std::string_view head(data.data(), head_end);
        std::size_t line_end = head.find("\r\n");
        std::string_view request_line = head.substr(0, line_end);
        const std::size_t first = request_line.find(' ');
        const std::size_t second = request_line.find(' ', first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos)
          return std::nullopt;
        request.method = std::string(request_line.substr(0, first));
        request.target = std::string(request_line.substr(first + 1, second - first - 1));
        while (line_end != std::string_view::npos) {
          const std::size_t next = head.find("\r\n", line_end + 2);
          std::string_view line =
              head.substr(line_end + 2, next == std::string_view::npos ? std::string_view::npos
                                                                       : next - line_end - 2);
          const std::size_t colon = line.find(':');
          if (colon != std::string_view::npos)
            request.headers.emplace_back(std::string(line.substr(0, colon)),
                                         std::string(trim(line.substr(colon + 1))));
          line_end = next;
        }
        if (auto length = request.header("content-length"))
          body_length = static_cast<std::size_t>(std::strtoull(length->c_str(), nullptr, 10));
        if (body_length > kMaxRequestBytes) return std::nullopt;
      }
    }
    if (head_end != std::string::npos && data.size() >= head_end + 4 + body_length) {
      request.body = data.substr(head_end + 4, body_length);
      return request;
    }
    if (stopping || Clock::now() >= deadline || data.size() > kMaxRequestBytes) return std::nullopt;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) continue;
    char buffer[65536];
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
  }
}

// Waits up to `duration`, returning true early when the peer has closed
// its end (or reset the connection).
bool peer_closed_within(int fd, milliseconds duration, const std::atomic<bool>& stopping) {
  const auto deadline = Clock::now() + duration;
  while (!stopping) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd, POLLIN | POLLRDHUP, 0};
    const int ready = poll(&p, 1, static_cast<int>(std::min<long>(left.count(), 20)));
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return true;
  }
  return false;
}

bool send_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

std::optional<std::string> RecordedRequest::header(std::string_view name) const {
  const std::string wanted = lower(name);
  for (const auto& [key, value] : headers)
    if (lower(key) == wanted) return value;
  return std::nullopt;
}

ScriptedReply http_reply(int status, const std::string& body, const std::string& content_type,
                         const std::string& extra_headers) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  if (!content_type.empty()) head += "Content-Type: " + content_type + "\r\n";
  head += extra_headers;
  head += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  return ScriptedReply{{{milliseconds(0), head + body}}, milliseconds(0)};
}

ScriptedReply stream_reply(const std::vector<std::string>& chunks, const std::string& content_type,
                           milliseconds gap) {
  ScriptedReply reply;
  std::string head = "HTTP/1.1 200 OK\r\n";
  if (!content_type.empty()) head += "Content-Type: " + content_type + "\r\n";
  head += "Cache-Control: no-cache\r\nConnection: close\r\n\r\n";
  reply.steps.push_back({milliseconds(0), head});
  for (const auto& chunk : chunks) reply.steps.push_back({gap, chunk});
  return reply;
}

FakeProvider::FakeProvider(Script script) : script_(std::move(script)) {
  // libcurl honours proxy variables; the tests talk to 127.0.0.1 only.
  setenv("no_proxy", "*", 1);
  setenv("NO_PROXY", "*", 1);
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener_, 16) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

FakeProvider::~FakeProvider() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

std::string FakeProvider::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<RecordedRequest> FakeProvider::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

std::size_t FakeProvider::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_.size();
}

bool FakeProvider::wait_for_client_close(milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return client_closed_; });
}

bool FakeProvider::wait_for_requests(std::size_t count, milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

bool FakeProvider::client_closed() const {
  std::lock_guard lock(mutex_);
  return client_closed_;
}

void FakeProvider::serve() {
  // Each connection has its own thread, so a held connection never delays
  // the next request.
  std::vector<std::thread> connections;
  while (!stopping_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 20) <= 0) continue;
    const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    connections.emplace_back([this, fd] {
      serve_connection(fd);
      close(fd);
    });
  }
  for (auto& connection : connections) connection.join();
}

void FakeProvider::serve_connection(int fd) {
  auto request = read_request(fd, stopping_);
  if (!request) return;
  std::size_t index;
  {
    std::lock_guard lock(mutex_);
    index = requests_.size();
    requests_.push_back(*request);
  }
  changed_.notify_all();
  const ScriptedReply reply = script_(*request, index);

  bool closed = false;
  for (const auto& step : reply.steps) {
    if (step.pause.count() > 0 && peer_closed_within(fd, step.pause, stopping_)) {
      closed = true;
      break;
    }
    if (stopping_ || !send_all(fd, step.bytes)) {
      closed = !stopping_;
      break;
    }
  }
  if (!closed && reply.hold.count() > 0) closed = peer_closed_within(fd, reply.hold, stopping_);
  if (closed) {
    {
      std::lock_guard lock(mutex_);
      client_closed_ = true;
    }
    changed_.notify_all();
  }
  // Lets the client read everything before the close.
  shutdown(fd, SHUT_WR);
}

int closed_loopback_port() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

}  // namespace vorlane::testing
