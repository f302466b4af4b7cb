// A scriptable stand-in for an AI provider's HTTP service, for tests: an
// HTTP/1.1 server on 127.0.0.1 (an ephemeral port, never another address)
// that records every request and answers each with a scripted reply,
// written in steps with pauses so that a stream arrives in pieces. Every
// wait is bounded and the server stops with the object.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vorlane::testing {

struct RecordedRequest {
  std::string method;
  std::string target;                                        // path and query as sent
  std::vector<std::pair<std::string, std::string>> headers;  // in order, names as sent
  std::string body;

  // The value of the first header with this name (ASCII case-insensitive).
  std::optional<std::string> header(std::string_view name) const;
};

struct ReplyStep {
  std::chrono::milliseconds pause{0};  // before the bytes are written
  std::string bytes;
};

struct ScriptedReply {
  std::vector<ReplyStep> steps;
  // After the steps, keep the connection open without sending anything,
  // until the client closes it or this much time has passed.
  std::chrono::milliseconds hold{0};
};

// A complete reply with a Content-Length body; `content_type` empty sends
// no content-type header.
ScriptedReply http_reply(int status, const std::string& body,
                         const std::string& content_type = "application/json",
                         const std::string& extra_headers = "");

// The head of a close-delimited reply (the body ends when the connection
// closes), followed by `chunks`, each written on its own after `gap`.
ScriptedReply stream_reply(const std::vector<std::string>& chunks,
                           const std::string& content_type = "text/event-stream",
                           std::chrono::milliseconds gap = std::chrono::milliseconds(5));

class FakeProvider {
 public:
  // Called for the n-th request (from 0, in order of arrival) to choose its
  // reply; requests on different connections are served at the same time.
  using Script = std::function<ScriptedReply(const RecordedRequest& request, std::size_t index)>;

  explicit FakeProvider(Script script);
  ~FakeProvider();
  FakeProvider(const FakeProvider&) = delete;
  FakeProvider& operator=(const FakeProvider&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" + path.
  std::string url(const std::string& path = "/v1") const;

  std::vector<RecordedRequest> requests() const;
  std::size_t request_count() const;
  // Waits until the client has closed a connection before the server was
  // done with it (the hold or a pause was cut short); false on time-out.
  bool wait_for_client_close(std::chrono::milliseconds timeout);
  bool client_closed() const;
  // Waits until at least `count` requests have arrived; false on time-out.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout);

 private:
  void serve();
  void serve_connection(int fd);

  Script script_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<RecordedRequest> requests_;
  bool client_closed_ = false;
  std::thread thread_;
};

// A port on 127.0.0.1 that nothing listens on (bound, then released).
int closed_loopback_port();

}  // namespace vorlane::testing
