// Version numbers of the program and of the updates offered to it.
//
// A version is "MAJOR.MINOR.PATCH" with an optional "-PRERELEASE" and an
// optional "+BUILD" part, compared by semantic-versioning precedence: the
// three numbers first, then a pre-release sorts before the release itself,
// and the build part is ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vorlane::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  // The dot-separated pre-release identifiers; empty for a release.
  std::vector<std::string> prerelease;
};

// Parses `text`; nullopt for anything that is not such a version (empty
// parts, leading zeros in a number, a leading "v", blanks, numbers that do
// not fit 64 bits).
std::optional<Version> parse_version(std::string_view text);

// -1, 0 or 1 as `a` sorts before, with or after `b`.
int compare_versions(const Version& a, const Version& b);

}  // namespace vorlane::update
