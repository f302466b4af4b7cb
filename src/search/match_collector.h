// What one document's search answers, shared by the regular-expression and
// the plain search: the matches in order under the per-document limits,
// and the conversion of byte offsets within a line to UTF-16 offsets, the
// page's string indices.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "search/regex_search.h"

namespace vorlane::search {

// Converts increasing byte offsets of one line into UTF-16 offsets in a
// single forward pass.
class Utf16Offsets {
 public:
  explicit Utf16Offsets(std::string_view line) : line_(line) {}

  std::size_t at(std::size_t byte) {
    for (; byte_ < byte; ++byte_) {
      const auto c = static_cast<unsigned char>(line_[byte_]);
      if ((c & 0xC0) != 0x80) units_ += c >= 0xF0 ? 2 : 1;
    }
    return units_;
  }

 private:
  std::string_view line_;
  std::size_t byte_ = 0;
  std::size_t units_ = 0;
};

class Collector {
 public:
  explicit Collector(const SearchLimits& limits) : limits_(limits) {}

  // Adds one match; false when the limits are reached and the search must
  // stop (the match is then not added).
  bool add(std::uint32_t line, std::string_view line_text, std::size_t start, std::size_t end) {
    if (matches_.size() >= limits_.max_matches) return false;
    if (!matches_.empty() && line_text.size() > limits_.max_line_text_bytes - bytes_) return false;
    return add(SearchMatch{line, std::string(line_text), start, end});
  }

  bool add(SearchMatch&& match) {
    if (matches_.size() >= limits_.max_matches) return false;
    const std::size_t size = match.line_text.size();
    if (!matches_.empty() && size > limits_.max_line_text_bytes - bytes_) return false;
    bytes_ += std::min(size, limits_.max_line_text_bytes);
    matches_.push_back(std::move(match));
    return true;
  }

  const SearchLimits& limits() const { return limits_; }
  std::vector<SearchMatch> take() { return std::move(matches_); }

 private:
  const SearchLimits& limits_;
  std::vector<SearchMatch> matches_;
  std::size_t bytes_ = 0;
};

}  // namespace vorlane::search
