// UTF-8 validity as the Encoding Standard's decoder defines it: shortest
// forms only, no surrogates, nothing above U+10FFFF.
#pragma once

#include <cstddef>
#include <string_view>

namespace vorlane {

// The length of the longest valid UTF-8 prefix of `bytes`; equal to
// bytes.size() exactly when all of it is valid.
std::size_t valid_utf8_prefix(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
  return valid_utf8_prefix(bytes) == bytes.size();
}

}  // namespace vorlane
