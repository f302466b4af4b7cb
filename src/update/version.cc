#include "update/version.h"

#include <algorithm>
#include <cstdint>

namespace vorlane::update {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!is_digit(c)) return false;
  return true;
}

// A number part: digits only, no leading zero unless it is "0".
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

// Identifiers of a pre-release or build part: [0-9A-Za-z-]+, dot-separated.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text,
                                                          bool numbers_without_leading_zero) {
  std::vector<std::string> parts;
  while (true) {
    const std::size_t dot = text.find('.');
    const std::string_view part = text.substr(0, dot);
    if (part.empty()) return std::nullopt;
    for (char c : part) {
      const bool allowed =
          is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!allowed) return std::nullopt;
    }
    if (numbers_without_leading_zero && all_digits(part) && part.size() > 1 && part[0] == '0')
      return std::nullopt;
    parts.emplace_back(part);
    if (dot == std::string_view::npos) break;
    text.remove_prefix(dot + 1);
  }
  return parts;
}

int compare_identifier(const std::string& a, const std::string& b) {
  const bool a_number = all_digits(a);
  const bool b_number = all_digits(b);
  if (a_number && b_number) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
  }
  // Numeric identifiers sort before alphanumeric ones.
  if (a_number != b_number) return a_number ? -1 : 1;
  return a < b ? -1 : (a > b ? 1 : 0);
}

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    if (!parse_identifiers(text.substr(plus + 1), false)) return std::nullopt;
    text = text.substr(0, plus);
  }
  Version version;
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    auto prerelease = parse_identifiers(text.substr(dash + 1), true);
    if (!prerelease) return std::nullopt;
    version.prerelease = std::move(*prerelease);
    text = text.substr(0, dash);
  }
  std::uint64_t* numbers[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *numbers[i] = *number;
    if (i < 2) text.remove_prefix(dot + 1);
  }
  return version;
}

int compare_versions(const Version& a, const Version& b) {
  const std::uint64_t left[] = {a.major, a.minor, a.patch};
  const std::uint64_t right[] = {b.major, b.minor, b.patch};
  for (int i = 0; i < 3; ++i)
    if (left[i] != right[i]) return left[i] < right[i] ? -1 : 1;
  if (a.prerelease.empty() || b.prerelease.empty()) {
    if (a.prerelease.empty() == b.prerelease.empty()) return 0;
    return a.prerelease.empty() ? 1 : -1;
  }
  const std::size_t shared = std::min(a.prerelease.size(), b.prerelease.size());
  for (std::size_t i = 0; i < shared; ++i)
    if (int order = compare_identifier(a.prerelease[i], b.prerelease[i]); order != 0) return order;
  if (a.prerelease.size() == b.prerelease.size()) return 0;
  return a.prerelease.size() < b.prerelease.size() ? -1 : 1;
}

}  // namespace vorlane::update
