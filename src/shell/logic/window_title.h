// The text a native window title may show.
//
// X11 carries a title in one request; a title of megabytes makes the server
// answer BadLength, which GTK treats as fatal. No title bar shows more than
// a few hundred characters, so longer titles are cut.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vorlane::shell {

inline constexpr std::size_t kMaxWindowTitleCharacters = 1024;

// `title` with at most kMaxWindowTitleCharacters characters; a longer one
// is cut there (never inside a UTF-8 sequence) and ends in "…".
std::string native_window_title(std::string_view title);

}  // namespace vorlane::shell
