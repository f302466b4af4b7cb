#include "ai/url.h"

#include <unicode/uidna.h>

#include <algorithm>
#include <cstdio>

#include "base/utf8.h"

namespace vorlane::ai {
namespace {

constexpr int kEof = -1;

bool is_ascii_alpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(int c) { return c >= '0' && c <= '9'; }
bool is_ascii_hex(int c) {
  return is_ascii_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
int hex_value(int c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}
char to_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c; }

enum class EncodeSet { kFragment, kQuery, kSpecialQuery, kPath, kUserinfo };

// Whether the byte is in the percent-encode set. Bytes of non-ASCII code
// points are always encoded, so working byte by byte equals encoding each
// code point's UTF-8 bytes.
bool must_encode(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  const auto query = [c] { return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>'; };
  const auto path = [&] {
    return query() || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
  };
  switch (set) {
    case EncodeSet::kFragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::kQuery:
      return query();
    case EncodeSet::kSpecialQuery:
      return query() || c == '\'';
    case EncodeSet::kPath:
      return path();
    case EncodeSet::kUserinfo:
      return path() || c == '/' || c == ':' || c == ';' || c == '=' || c == '@' ||
             (c >= '[' && c <= '^') || c == '|';
  }
  return true;
}

void append_encoded(std::string& out, std::string_view bytes, EncodeSet set) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (unsigned char c : bytes) {
    if (must_encode(c, set)) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (input[i] == '%' && i + 2 < input.size() && is_ascii_hex(input[i + 1]) &&
        is_ascii_hex(input[i + 2])) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

// --- hosts -----------------------------------------------------------------

bool is_forbidden_domain_byte(unsigned char c) {
  if (c <= 0x20 || c == 0x7F) return true;  // C0 controls, space, DEL
  switch (c) {
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
    case '%':
      return true;
    default:
      return false;
  }
}

// The UTS #46 processor with the URL Standard's flags: CheckBidi and
// CheckJoiners on, nontransitional processing, no STD3 rules. It is
// immutable and safe to share between threads.
const UIDNA* url_idna() {
  static const UIDNA* idna = [] {
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* created =
        uidna_openUTS46(UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ | UIDNA_NONTRANSITIONAL_TO_ASCII |
                            UIDNA_NONTRANSITIONAL_TO_UNICODE,
                        &status);
    return U_SUCCESS(status) ? created : nullptr;
  }();
  return idna;
}

// "domain to ASCII" with CheckHyphens and VerifyDnsLength off: the errors
// those two checks would raise are ignored, every other error fails.
std::optional<std::string> domain_to_ascii(const std::string& domain) {
  const UIDNA* idna = url_idna();
  if (idna == nullptr) return std::nullopt;
  constexpr uint32_t kIgnored = UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                UIDNA_ERROR_HYPHEN_3_4 | UIDNA_ERROR_EMPTY_LABEL |
                                UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG;
  std::string out(domain.size() * 4 + 64, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    UErrorCode status = U_ZERO_ERROR;
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                               static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.resize(static_cast<std::size_t>(length) + 1);
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~kIgnored) != 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(length));
    if (out.empty()) return std::nullopt;
    return out;
  }
  return std::nullopt;
}

// One IPv4 part: decimal, "0x" hexadecimal or "0" octal. Values are capped
// just above 2^32 so that long inputs cannot overflow.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (radix == 16 && is_ascii_hex(c)) {
      digit = hex_value(c);
    } else if (radix != 16 && is_ascii_digit(c) && c - '0' < radix) {
      digit = c - '0';
    } else {
      return std::nullopt;
    }
    value = value * radix + digit;
    if (value > (std::uint64_t{1} << 33)) value = std::uint64_t{1} << 33;
  }
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (;;) {
    const std::size_t dot = text.find('.', from);
    parts.push_back(text.substr(from, dot == std::string_view::npos ? dot : dot - from));
    if (dot == std::string_view::npos) return parts;
    from = dot + 1;
  }
}

bool ends_in_a_number(std::string_view domain) {
  auto parts = split_dots(domain);
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  if (!last.empty() && last.find_first_not_of("0123456789") == std::string_view::npos) return true;
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  auto parts = split_dots(input);
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (auto part : parts) {
    auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
    if (numbers[i] > 255) return std::nullopt;
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(address);
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece = 0;
  int compress = -1;
  std::size_t pointer = 0;
  const auto at = [&](std::size_t i) { return i < input.size() ? input[i] : kEof; };
  if (at(0) == ':') {
    if (at(1) != ':') return std::nullopt;
    pointer = 2;
    compress = ++piece;
  }
  while (at(pointer) != kEof) {
    if (piece == 8) return std::nullopt;
    if (at(pointer) == ':') {
      if (compress != -1) return std::nullopt;
      ++pointer;
      compress = ++piece;
      continue;
    }
    unsigned value = 0;
    int length = 0;
    while (length < 4 && is_ascii_hex(at(pointer))) {
      value = value * 16 + hex_value(at(pointer));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != kEof) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(at(pointer))) return std::nullopt;
        while (is_ascii_digit(at(pointer))) {
          const int number = at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (at(pointer) == ':') {
      ++pointer;
      if (at(pointer) == kEof) return std::nullopt;
    } else if (at(pointer) != kEof) {
      return std::nullopt;
    }
    address[piece++] = static_cast<std::uint16_t>(value);
  }
  if (compress != -1) {
    int swaps = piece - compress;
    piece = 7;
    while (piece != 0 && swaps > 0) {
      std::swap(address[piece], address[compress + swaps - 1]);
      --piece;
      --swaps;
    }
  } else if (piece != 8) {
    return std::nullopt;
  }
  return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
  // The first longest run of two or more zero pieces is compressed.
  int compress = -1, best = 1;
  for (int i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best) {
      best = j - i;
      compress = i;
    }
    i = j;
  }
  std::string out;
  bool ignore_zero = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore_zero && address[i] == 0) continue;
    ignore_zero = false;
    if (compress == i) {
      out += i == 0 ? "::" : ":";
      ignore_zero = true;
      continue;
    }
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%x", address[i]);
    out += buffer;
    if (i != 7) out += ':';
  }
  return out;
}

// The host parser for special schemes; fills the host members of `url`.
bool parse_host(std::string_view input, Url& url) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return false;
    auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return false;
    url.host_kind = HostKind::kIPv6;
    url.ipv6 = *address;
    return true;
  }
  const std::string domain = lossy_utf8(percent_decode(input));
  auto ascii = domain_to_ascii(domain);
  if (!ascii) return false;
  for (unsigned char c : *ascii)
    if (is_forbidden_domain_byte(c)) return false;
  if (ends_in_a_number(*ascii)) {
    auto address = parse_ipv4(*ascii);
    if (!address) return false;
    url.host_kind = HostKind::kIPv4;
    url.ipv4 = *address;
    return true;
  }
  url.host_kind = HostKind::kDomain;
  url.domain = std::move(*ascii);
  return true;
}

std::uint16_t default_port(std::string_view scheme) { return scheme == "https" ? 443 : 80; }

bool is_single_dot(std::string_view segment) {
  return segment == "." || segment == "%2e" || segment == "%2E";
}

bool is_double_dot(std::string_view segment) {
  if (segment == "..") return true;
  if (segment.size() != 4 && segment.size() != 6) return false;
  std::string lower(segment);
  for (char& c : lower) c = to_lower(c);
  return lower == ".%2e" || lower == "%2e." || lower == "%2e%2e";
}

enum class State {
  kSchemeStart,
  kScheme,
  kNoScheme,
  kSpecialRelativeOrAuthority,
  kRelative,
  kRelativeSlash,
  kSpecialAuthoritySlashes,
  kSpecialAuthorityIgnoreSlashes,
  kAuthority,
  kHost,
  kPort,
  kPathStart,
  kPath,
  kQuery,
  kFragment,
};

std::string preprocess(std::string_view input) {
  std::size_t start = 0, end = input.size();
  while (start < end && static_cast<unsigned char>(input[start]) <= 0x20) ++start;
  while (end > start && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
  std::string out;
  out.reserve(end - start);
  for (std::size_t i = start; i < end; ++i)
    if (input[i] != '\t' && input[i] != '\n' && input[i] != '\r') out += input[i];
  return out;
}

}  // namespace

std::string Url::host() const {
  switch (host_kind) {
    case HostKind::kIPv4:
      return std::to_string(ipv4 >> 24) + "." + std::to_string((ipv4 >> 16) & 0xFF) + "." +
             std::to_string((ipv4 >> 8) & 0xFF) + "." + std::to_string(ipv4 & 0xFF);
    case HostKind::kIPv6:
      return "[" + serialize_ipv6(ipv6) + "]";
    case HostKind::kDomain:
      break;
  }
  return domain;
}

std::string Url::path_text() const {
  std::string out;
  for (const auto& segment : path) {
    out += '/';
    out += segment;
  }
  return out.empty() ? "/" : out;
}

void Url::set_path_text(std::string_view text) {
  path.clear();
  if (!text.empty() && text.front() == '/') text.remove_prefix(1);
  for (;;) {
    const std::size_t slash = text.find('/');
    path.emplace_back(text.substr(0, slash));
    if (slash == std::string_view::npos) return;
    text.remove_prefix(slash + 1);
  }
}

std::string Url::serialize() const {
  std::string out = scheme + "://";
  if (!username.empty() || !password.empty()) {
    out += username;
    if (!password.empty()) out += ":" + password;
    out += '@';
  }
  out += host();
  if (port) out += ":" + std::to_string(*port);
  out += path_text();
  if (query) out += "?" + *query;
  if (fragment) out += "#" + *fragment;
  return out;
}

std::optional<Url> parse_url(std::string_view raw_input, const Url* base) {
  const std::string input = preprocess(raw_input);
  Url url;
  State state = State::kSchemeStart;
  std::string buffer;
  bool at_sign_seen = false, inside_brackets = false, password_token_seen = false;
  const auto size = static_cast<std::ptrdiff_t>(input.size());
  const auto char_at = [&](std::ptrdiff_t i) {
    return i >= 0 && i < size ? static_cast<unsigned char>(input[i]) : kEof;
  };
  const auto shorten_path = [&] {
    if (!url.path.empty()) url.path.pop_back();
  };

  for (std::ptrdiff_t pointer = 0;; ++pointer) {
    const int c = char_at(pointer);
    switch (state) {
      case State::kSchemeStart:
        if (is_ascii_alpha(c)) {
          buffer += to_lower(static_cast<char>(c));
          state = State::kScheme;
        } else {
          state = State::kNoScheme;
          --pointer;
        }
        break;

      case State::kScheme:
        if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
          buffer += to_lower(static_cast<char>(c));
        } else if (c == ':') {
          if (buffer != "http" && buffer != "https") return std::nullopt;
          url.scheme = std::move(buffer);
          buffer.clear();
          state = base != nullptr && base->scheme == url.scheme ? State::kSpecialRelativeOrAuthority
                                                                : State::kSpecialAuthoritySlashes;
        } else {
          buffer.clear();
          state = State::kNoScheme;
          pointer = -1;
        }
        break;

      case State::kNoScheme:
        if (base == nullptr) return std::nullopt;
        state = State::kRelative;
        --pointer;
        break;

      case State::kSpecialRelativeOrAuthority:
        if (c == '/' && char_at(pointer + 1) == '/') {
          state = State::kSpecialAuthorityIgnoreSlashes;
          ++pointer;
        } else {
          state = State::kRelative;
          --pointer;
        }
        break;

      case State::kRelative:
        url.scheme = base->scheme;
        if (c == '/' || c == '\\') {
          state = State::kRelativeSlash;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host_kind = base->host_kind;
          url.domain = base->domain;
          url.ipv4 = base->ipv4;
          url.ipv6 = base->ipv6;
          url.port = base->port;
          url.path = base->path;
          url.query = base->query;
          if (c == '?') {
            url.query = "";
            state = State::kQuery;
          } else if (c == '#') {
            url.fragment = "";
            state = State::kFragment;
          } else if (c != kEof) {
            url.query.reset();
            shorten_path();
            state = State::kPath;
            --pointer;
          }
        }
        break;

      case State::kRelativeSlash:
        if (c == '/' || c == '\\') {
          state = State::kSpecialAuthorityIgnoreSlashes;
        } else {
          url.username = base->username;
          url.password = base->password;
          url.host_kind = base->host_kind;
          url.domain = base->domain;
          url.ipv4 = base->ipv4;
          url.ipv6 = base->ipv6;
          url.port = base->port;
          state = State::kPath;
          --pointer;
        }
        break;

      case State::kSpecialAuthoritySlashes:
        if (c == '/' && char_at(pointer + 1) == '/') {
          ++pointer;
        } else {
          --pointer;
        }
        state = State::kSpecialAuthorityIgnoreSlashes;
        break;

      case State::kSpecialAuthorityIgnoreSlashes:
        if (c != '/' && c != '\\') {
          state = State::kAuthority;
          --pointer;
        }
        break;

      case State::kAuthority:
        if (c == '@') {
          if (at_sign_seen) buffer.insert(0, "%40");
          at_sign_seen = true;
          for (char b : buffer) {
            if (b == ':' && !password_token_seen) {
              password_token_seen = true;
              continue;
            }
            append_encoded(password_token_seen ? url.password : url.username,
                           std::string_view(&b, 1), EncodeSet::kUserinfo);
          }
          buffer.clear();
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (at_sign_seen && buffer.empty()) return std::nullopt;
          pointer -= static_cast<std::ptrdiff_t>(buffer.size()) + 1;
          buffer.clear();
          state = State::kHost;
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kHost:
        if (c == ':' && !inside_brackets) {
          if (buffer.empty() || !parse_host(buffer, url)) return std::nullopt;
          buffer.clear();
          state = State::kPort;
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          --pointer;
          if (buffer.empty() || !parse_host(buffer, url)) return std::nullopt;
          buffer.clear();
          state = State::kPathStart;
        } else {
          if (c == '[') inside_brackets = true;
          if (c == ']') inside_brackets = false;
          buffer += static_cast<char>(c);
        }
        break;

      case State::kPort:
        if (is_ascii_digit(c)) {
          buffer += static_cast<char>(c);
        } else if (c == kEof || c == '/' || c == '?' || c == '#' || c == '\\') {
          if (!buffer.empty()) {
            // Leading zeros are allowed; the value is capped so that long
            // inputs cannot overflow.
            unsigned long value = 0;
            for (char d : buffer) value = std::min(value * 10 + (d - '0'), 65536ul);
            if (value > 65535) return std::nullopt;
            if (value == default_port(url.scheme)) {
              url.port.reset();
            } else {
              url.port = static_cast<std::uint16_t>(value);
            }
            buffer.clear();
          }
          state = State::kPathStart;
          --pointer;
        } else {
          return std::nullopt;
        }
        break;

      case State::kPathStart:
        state = State::kPath;
        if (c != '/' && c != '\\') --pointer;
        break;

      case State::kPath:
        if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
          const bool slash = c == '/' || c == '\\';
          if (is_double_dot(buffer)) {
            shorten_path();
            if (!slash) url.path.emplace_back();
          } else if (is_single_dot(buffer)) {
            if (!slash) url.path.emplace_back();
          } else {
            url.path.push_back(buffer);
          }
          buffer.clear();
          if (c == '?') {
            url.query = "";
            state = State::kQuery;
          } else if (c == '#') {
            url.fragment = "";
            state = State::kFragment;
          }
        } else {
          append_encoded(buffer, std::string_view(input).substr(pointer, 1), EncodeSet::kPath);
        }
        break;

      case State::kQuery:
        if (c == '#' || c == kEof) {
          append_encoded(*url.query, buffer, EncodeSet::kSpecialQuery);
          buffer.clear();
          if (c == '#') {
            url.fragment = "";
            state = State::kFragment;
          }
        } else {
          buffer += static_cast<char>(c);
        }
        break;

      case State::kFragment:
        if (c != kEof)
          append_encoded(*url.fragment, std::string_view(input).substr(pointer, 1),
                         EncodeSet::kFragment);
        break;
    }
    if (c == kEof && pointer >= size) break;
  }
  return url;
}

std::string form_urlencode(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (is_ascii_alpha(c) || is_ascii_digit(c) || c == '*' || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

}  // namespace vorlane::ai
