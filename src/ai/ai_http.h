// The HTTP(S) client of the AI commands, on libcurl: one request at a
// time, no redirects, three time limits (connect, idle, total), headers
// checked before anything is sent, and an abort flag that stops a transfer
// within a few tens of milliseconds and closes its connection.
//
// The reply is handed to a receiver: its head (status and first
// content-type) once, then the body piece by piece as it arrives.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/ai_abort.h"

namespace vorlane::ai {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpRequest {
  std::string method;  // "GET" or "POST"
  std::string url;     // absolute http(s) URL, already serialised
  std::vector<HttpHeader> headers;
  std::optional<std::string> body;  // sent with POST
};

struct HttpLimits {
  std::chrono::milliseconds connect{0};
  // Longest wait for the reply head, then for each next piece of the body;
  // zero means no such limit.
  std::chrono::milliseconds idle{0};
  // The whole request, from its start until the body has been read.
  std::chrono::milliseconds total{0};
};

struct HttpHead {
  int status = 0;
  // The first "content-type" header's value without surrounding blanks.
  std::optional<std::string> content_type;
};

class HttpReceiver {
 public:
  virtual ~HttpReceiver() = default;
  // Called once with the final (non-1xx) head, before any body data.
  virtual void on_head(const HttpHead& head) = 0;
  // One piece of the body; return false to stop reading (the rest of the
  // body is never read and the connection is closed).
  virtual bool on_data(std::string_view piece) = 0;
};

enum class HttpOutcome {
  kComplete,           // the body was read to its end
  kStoppedByReceiver,  // on_data asked to stop
  kTimedOut,           // a time limit elapsed (ours, curl's or the OS's)
  kNetworkError,       // anything else: resolution, connection, TLS, a bad header value
  kAborted,            // the abort flag was set
};

// A header value that can go on the wire: no control characters other than
// the horizontal tab (a line break would end the header early).
bool is_sendable_header_value(std::string_view value);

class HttpClient {
 public:
  // A client with these default limits; nullptr when libcurl cannot
  // provide one.
  static std::unique_ptr<HttpClient> create(const HttpLimits& limits);
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends `request` and feeds the reply to `receiver`. `total` replaces the
  // client's total limit for this request (a limit of zero or less times
  // out at once, before anything is sent). Headers with a value that is not
  // sendable fail as kNetworkError before any connection is made.
  HttpOutcome perform(const HttpRequest& request, HttpReceiver& receiver,
                      const AbortHandle* abort = nullptr,
                      std::optional<std::chrono::milliseconds> total = std::nullopt);

 private:
  struct Handles;
  HttpClient(std::unique_ptr<Handles> handles, const HttpLimits& limits);
  std::unique_ptr<Handles> handles_;
  HttpLimits limits_;
};

// The error code of a failed transfer: "ai_request_timeout" for kTimedOut,
// "ai_network_error" otherwise.
std::string classify_ai_send_error(HttpOutcome outcome);

}  // namespace vorlane::ai
