#include "ai/ai_http.h"

#include <curl/curl.h>

#include <cerrno>
#include <mutex>

namespace vorlane::ai {
namespace {

using Clock = std::chrono::steady_clock;

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct SlistFree {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using SlistPtr = std::unique_ptr<curl_slist, SlistFree>;

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x | 0x20);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y | 0x20);
    if (x != y) return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// The state of one transfer, shared with libcurl's callbacks.
struct Transfer {
  enum class Stop { kNone, kAborted, kTimedOut, kReceiver };

  Transfer(HttpReceiver& receiver, const AbortHandle* abort, std::chrono::milliseconds idle,
           std::chrono::milliseconds total)
      : receiver(receiver), abort(abort), idle(idle), total(total) {}

  HttpReceiver& receiver;
  const AbortHandle* abort;
  std::chrono::milliseconds idle;
  std::chrono::milliseconds total;
  Clock::time_point start = Clock::now();
  Clock::time_point last_activity = start;
  Stop stop = Stop::kNone;
  int status = 0;
  std::optional<std::string> content_type;
  bool head_delivered = false;

  // False once the transfer must end: aborted, or a limit elapsed. Checked
  // from every callback and from the transfer loop.
  bool keep_going() {
    if (stop != Stop::kNone) return false;
    if (abort != nullptr && abort->is_aborted()) {
      stop = Stop::kAborted;
      return false;
    }
    const auto now = Clock::now();
    if (now - start >= total || (idle.count() > 0 && now - last_activity >= idle)) {
      stop = Stop::kTimedOut;
      return false;
    }
    return true;
  }

  void deliver_head() {
    if (head_delivered) return;
    head_delivered = true;
    receiver.on_head(HttpHead{status, content_type});
  }
};

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.last_activity = Clock::now();
  if (!transfer.keep_going()) return 0;
  if (transfer.head_delivered) return length;  // trailers

  std::string_view line(data, length);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    // A new head starts (an informational one may come before the final).
    const std::size_t space = line.find(' ');
    transfer.status = 0;
    if (space != std::string_view::npos) {
      for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        transfer.status = transfer.status * 10 + (line[i] - '0');
    }
    transfer.content_type.reset();
  } else if (line.empty()) {
    if (transfer.status < 100 || transfer.status >= 200) transfer.deliver_head();
  } else if (!transfer.content_type) {
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos &&
        equals_ignoring_case(trim_blanks(line.substr(0, colon)), "content-type"))
      transfer.content_type = std::string(trim_blanks(line.substr(colon + 1)));
  }
  return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  transfer.last_activity = Clock::now();
  // The abort is seen before the piece is handed on, so nothing reaches
  // the page after it.
  if (!transfer.keep_going()) return 0;
  transfer.deliver_head();
  if (!transfer.receiver.on_data(std::string_view(data, length))) {
    transfer.stop = Transfer::Stop::kReceiver;
    return 0;
  }
  return length;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->keep_going() ? 0 : 1;
}

}  // namespace

struct HttpClient::Handles {
  CURL* easy = nullptr;
  CURLM* multi = nullptr;
  ~Handles() {
    if (easy != nullptr) curl_easy_cleanup(easy);
    if (multi != nullptr) curl_multi_cleanup(multi);
  }
};

bool is_sendable_header_value(std::string_view value) {
  for (unsigned char c : value)
    if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
  return true;
}

std::unique_ptr<HttpClient> HttpClient::create(const HttpLimits& limits) {
  ensure_curl_initialised();
  auto handles = std::make_unique<Handles>();
  handles->easy = curl_easy_init();
  handles->multi = curl_multi_init();
  if (handles->easy == nullptr || handles->multi == nullptr) return nullptr;
  return std::unique_ptr<HttpClient>(new HttpClient(std::move(handles), limits));
}

HttpClient::HttpClient(std::unique_ptr<Handles> handles, const HttpLimits& limits)
    : handles_(std::move(handles)), limits_(limits) {}

HttpClient::~HttpClient() = default;

HttpOutcome HttpClient::perform(const HttpRequest& request, HttpReceiver& receiver,
                                const AbortHandle* abort,
                                std::optional<std::chrono::milliseconds> total) {
  for (const auto& header : request.headers)
    if (!is_sendable_header_value(header.value) || !is_sendable_header_value(header.name))
      return HttpOutcome::kNetworkError;
  const auto total_limit = total.value_or(limits_.total);
  if (total_limit.count() <= 0) return HttpOutcome::kTimedOut;
  if (abort != nullptr && abort->is_aborted()) return HttpOutcome::kAborted;

  // libcurl drops a header written "name:" with nothing after it; "name;"
  // sends it with an empty value. "Expect:" keeps curl from waiting for a
  // 100-continue before large bodies.
  curl_slist* raw_list = curl_slist_append(nullptr, "Expect:");
  SlistPtr list(raw_list);
  for (const auto& header : request.headers) {
    const std::string line =
        header.value.empty() ? header.name + ";" : header.name + ": " + header.value;
    raw_list = curl_slist_append(list.get(), line.c_str());
    if (raw_list == nullptr) return HttpOutcome::kNetworkError;
  }

  CURL* easy = handles_->easy;
  curl_easy_reset(easy);
  Transfer transfer(receiver, abort, limits_.idle, total_limit);
  curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // A proxy's answer to CONNECT must not be taken for the provider's head.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits_.connect.count()));
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total_limit.count()));
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list.get());
  if (request.method == "POST") {
    // libcurl reads the body from the request, which outlives the transfer.
    const char* body = request.body ? request.body->data() : "";
    const std::size_t body_size = request.body ? request.body->size() : 0;
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_size));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body);
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &on_progress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

  CURLM* multi = handles_->multi;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) return HttpOutcome::kNetworkError;
  bool multi_failed = false;
  for (;;) {
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      multi_failed = true;
      break;
    }
    if (running == 0) break;
    // The poll wakes at least every 50 ms, so an abort or the idle limit is
    // seen promptly even while the provider sends nothing.
    if (!transfer.keep_going()) break;
    if (curl_multi_poll(multi, nullptr, 0, 50, nullptr) != CURLM_OK) {
      multi_failed = true;
      break;
    }
  }
  bool done = false;
  CURLcode result = CURLE_OK;
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
    if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
      done = true;
      result = message->data.result;
    }
  }
  long os_errno = 0;
  curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &os_errno);
  // Removing an unfinished transfer closes its connection.
  curl_multi_remove_handle(multi, easy);

  switch (transfer.stop) {
    case Transfer::Stop::kAborted:
      return HttpOutcome::kAborted;
    case Transfer::Stop::kTimedOut:
      return HttpOutcome::kTimedOut;
    case Transfer::Stop::kReceiver:
      return HttpOutcome::kStoppedByReceiver;
    case Transfer::Stop::kNone:
      break;
  }
  if (multi_failed || !done) return HttpOutcome::kNetworkError;
  if (result == CURLE_OK) {
    if (!transfer.head_delivered) return HttpOutcome::kNetworkError;
    return HttpOutcome::kComplete;
  }
  if (result == CURLE_OPERATION_TIMEDOUT || os_errno == ETIMEDOUT) return HttpOutcome::kTimedOut;
  return HttpOutcome::kNetworkError;
}

std::string classify_ai_send_error(HttpOutcome outcome) {
  return outcome == HttpOutcome::kTimedOut ? "ai_request_timeout" : "ai_network_error";
}

}  // namespace vorlane::ai
