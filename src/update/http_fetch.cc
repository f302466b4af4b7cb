#include "update/http_fetch.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/error_text.h"
#include "update/reachability.h"

namespace vorlane::update {
namespace {

void ensure_curl_initialised() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyFree {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

struct Transfer {
  const DownloadReceiver* receiver = nullptr;
  CURL* easy = nullptr;
  bool started = false;
  // The receiver's error, which ends the transfer.
  std::optional<std::string> receiver_error;

  Status start() {
    if (started) return ok_status();
    started = true;
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    std::optional<std::uint64_t> announced;
    if (length >= 0) announced = static_cast<std::uint64_t>(length);
    return receiver->on_start(announced);
  }
};

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
  // An error page is not handed on; the status is reported after the
  // transfer ends.
  if (status != 200) return length;
  if (auto started = transfer.start(); !started) {
    transfer.receiver_error = started.error();
    return 0;
  }
  if (auto taken = transfer.receiver->on_piece(std::string_view(data, length)); !taken) {
    transfer.receiver_error = taken.error();
    return 0;
  }
  return length;
}

std::string clip_url(const std::string& url) { return clip_for_error(url); }

// The longest a connection may take to open, as libcurl is told below.
constexpr std::chrono::milliseconds kConnectLimit{30000};

// Fails when the server of `url` cannot be reached directly, before libcurl
// is loaded for nothing. Ok where a proxy is configured or the address is
// one libcurl may read differently: those are left to libcurl.
Status reach_server(const std::string& url, const HttpOptions& options) {
  if (proxy_configured()) return ok_status();
  auto server = server_address_of(url);
  if (!server) return ok_status();
  const std::chrono::milliseconds limit =
      options.timeout.count() > 0 ? std::min(options.timeout, kConnectLimit) : kConnectLimit;
  if (auto reached = reach(*server, limit); !reached)
    return make_error("the update request to " + clip_url(url) + " failed: " + reached.error());
  return ok_status();
}

}  // namespace

bool is_https_url(std::string_view url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size()) return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    char c = url[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
    if (c != scheme[i]) return false;
  }
  return true;
}

Status download(const std::string& url, const HttpOptions& options,
                const DownloadReceiver& receiver) {
  if (!is_https_url(url)) return make_error("the update address must use https: " + clip_url(url));
  if (auto reached = reach_server(url, options); !reached) return reached;
  ensure_curl_initialised();
  std::unique_ptr<CURL, EasyFree> easy(curl_easy_init());
  if (!easy) return make_error("the network library could not start a request");
  Transfer transfer;
  transfer.receiver = &receiver;
  transfer.easy = easy.get();
  char error_buffer[CURL_ERROR_SIZE] = {};
  CURL* e = easy.get();
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!options.ca_file.empty()) {
    curl_easy_setopt(e, CURLOPT_CAINFO, options.ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Vorlane-Updater");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(kConnectLimit.count()));
  if (options.timeout.count() > 0)
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  if (options.stall_limit.count() > 0) {
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max<long long>(1, options.stall_limit.count() / 1000)));
  }
  // Packages are sent as they are; a compressed transfer would make the
  // announced length that of the compressed bytes.
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, error_buffer);

  const CURLcode code = curl_easy_perform(e);
  if (transfer.receiver_error) return make_error(*transfer.receiver_error);
  if (code == CURLE_PARTIAL_FILE)
    return make_error("the update download was cut off: the connection to " + clip_url(url) +
                      " closed before all announced bytes arrived");
  if (code != CURLE_OK) {
    const std::string detail = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(code);
    return make_error("the update request to " + clip_url(url) + " failed: " + detail);
  }
  long status = 0;
  curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
  if (status != 200)
    return make_error("the update server answered HTTP " + std::to_string(status) + " for " +
                      clip_url(url));
  if (auto started = transfer.start(); !started) return started;
  return ok_status();
}

Result<std::string> fetch_text(const std::string& url, const HttpOptions& options,
                               std::size_t max_bytes) {
  std::string body;
  DownloadReceiver receiver{
      [&](std::optional<std::uint64_t> length) -> Status {
        if (length && *length > max_bytes)
          return make_error("the answer from " + clip_url(url) + " is larger than " +
                            std::to_string(max_bytes) + " bytes");
        return ok_status();
      },
      [&](std::string_view piece) -> Status {
        if (body.size() + piece.size() > max_bytes)
          return make_error("the answer from " + clip_url(url) + " is larger than " +
                            std::to_string(max_bytes) + " bytes");
        body.append(piece);
        return ok_status();
      }};
  if (auto done = download(url, options, receiver); !done) return std::move(done).take_error();
  return body;
}

}  // namespace vorlane::update
