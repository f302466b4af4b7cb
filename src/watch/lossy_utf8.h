// Turning file names, which on Linux are any bytes, into text for the page:
// each maximal ill-formed UTF-8 sequence becomes one U+FFFD, the way
// browsers and most JSON writers decode bytes.
#pragma once

#include <string>
#include <string_view>

namespace vorlane::watch {

// `bytes` unchanged when it is valid UTF-8; otherwise a copy with each
// maximal ill-formed subsequence replaced by U+FFFD ("\xEF\xBF\xBD").
std::string lossy_utf8(std::string_view bytes);

}  // namespace vorlane::watch
