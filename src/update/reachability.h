// Whether the update server can be reached at all, asked before the
// network library is loaded.
//
// Loading libcurl with its TLS, LDAP and SSH libraries costs several
// milliseconds of CPU, paid on the first check of every start. Without a
// network, or with the server's port closed, the request would fail at
// once anyway; a plain name look-up and TCP connection tell the same
// failure for a fraction of that, and the library is loaded only when
// there is a server to talk to. Where a proxy is configured, the proxy,
// not this machine, resolves and connects: nothing is asked then.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::update {

// Where an https address connects: its host (without brackets for an IPv6
// literal) and its port, "443" when it names none.
struct ServerAddress {
  std::string host;
  std::string port;
};

// The server of an absolute "https://" address; an error when it names no
// host, a port that is not a number, or a host of other characters than
// ASCII letters, digits, '.', '-' and an IPv6 literal's ':' (an
// international name or an escape is libcurl's to read).
Result<ServerAddress> server_address_of(std::string_view url);

// True when the environment names a proxy that libcurl uses for https:
// https_proxy, HTTPS_PROXY, all_proxy or ALL_PROXY, non-empty.
bool proxy_configured();
// The same, with variables read through `lookup` (nullptr: not set).
bool proxy_configured(const std::function<const char*(const char*)>& lookup);

// Resolves `server` and opens a TCP connection to it, trying all of its
// addresses at once (an address family that is configured but goes nowhere
// cannot hold up the others), and closes it again. Ok once one connects
// within `limit` (the name look-up is bounded by the resolver's own
// time-outs); otherwise why none did: "cannot resolve HOST: ...",
// "cannot connect to HOST port PORT: Connection refused", or "... timed
// out".
Status reach(const ServerAddress& server, std::chrono::milliseconds limit);

}  // namespace vorlane::update
