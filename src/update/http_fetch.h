// HTTPS requests of the updater, through libcurl: the manifest as text and
// the package as a stream of pieces.
//
// Only https: addresses are fetched, redirects included (a redirect to any
// other scheme fails). Certificates are checked against the system's
// authorities, or only against `ca_file` when one is given (the automation
// runs' own test authority). Without a proxy, a server that cannot be
// reached (no network, no such name, its port closed) fails the request
// before libcurl is loaded (update/reachability.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::update {

// True for an absolute "https://" address (scheme in any letter case).
bool is_https_url(std::string_view url);

struct HttpOptions {
  // A PEM file of the only authorities to trust; empty: the system's.
  std::string ca_file;
  // The longest the whole request may take; zero for no limit.
  std::chrono::milliseconds timeout{0};
  // The longest the transfer may stall (no byte received); zero for no limit.
  std::chrono::milliseconds stall_limit{std::chrono::seconds(60)};
};

// GETs `url` and returns its body. Errors: a non-https address, an answer
// other than 200 ("the update server answered HTTP 404 for URL"), a body
// above `max_bytes`, a server out of reach ("the update request to URL
// failed: cannot connect to HOST port PORT: Connection refused"), and
// curl's description of any other network or TLS failure.
Result<std::string> fetch_text(const std::string& url, const HttpOptions& options,
                               std::size_t max_bytes);

// What a download hands on: first the announced length (nullopt when the
// server announced none), then the body in pieces. A receiver's error ends
// the transfer and becomes the download's error.
struct DownloadReceiver {
  std::function<Status(std::optional<std::uint64_t> content_length)> on_start;
  std::function<Status(std::string_view piece)> on_piece;
};

// GETs `url` into `receiver`. on_start is called exactly once on success,
// before the first piece (also for an empty body). Errors as fetch_text,
// plus a connection closed before the announced length arrived.
Status download(const std::string& url, const HttpOptions& options,
                const DownloadReceiver& receiver);

}  // namespace vorlane::update
