// A URL parser for the two schemes the AI endpoints use, "http" and
// "https", following the WHATWG URL Standard: parsing with and without a
// base (reference resolution), host parsing with IDNA (ICU UTS #46),
// IPv4 and IPv6 addresses, percent-encoding, dot segments, default ports
// and serialisation. Every other scheme is refused, since nothing here
// needs one. Also the application/x-www-form-urlencoded encoding of one
// query value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::ai {

enum class HostKind { kDomain, kIPv4, kIPv6 };

struct Url {
  std::string scheme;  // "http" or "https"
  std::string username;
  std::string password;
  HostKind host_kind = HostKind::kDomain;
  std::string domain;                   // kDomain: the ASCII domain
  std::uint32_t ipv4 = 0;               // kIPv4
  std::array<std::uint16_t, 8> ipv6{};  // kIPv6
  std::optional<std::uint16_t> port;    // none for the scheme's default
  std::vector<std::string> path;        // segments, already percent-encoded
  std::optional<std::string> query;     // without "?"; present even when empty
  std::optional<std::string> fragment;  // without "#"

  // The host as it appears in the serialised URL ("[...]" for IPv6).
  std::string host() const;
  // "/" followed by the segments joined with "/".
  std::string path_text() const;
  // Replaces the path by the segments of `text`, which starts with "/".
  void set_path_text(std::string_view text);
  std::string serialize() const;
};

// Parses `input` as a URL, relative to `base` when one is given. Leading and
// trailing C0 controls and spaces are removed and tabs and line breaks
// ignored first. std::nullopt for a failure or a scheme other than http and
// https.
std::optional<Url> parse_url(std::string_view input, const Url* base = nullptr);

// One value in application/x-www-form-urlencoded form: ASCII letters,
// digits and "*-._" stay, a space becomes "+", every other byte %XX.
std::string form_urlencode(std::string_view value);

}  // namespace vorlane::ai
