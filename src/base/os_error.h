// The text of an operating-system failure as commands reply it: the
// system's message (C locale) followed by " (os error N)", e.g.
// "No such file or directory (os error 2)".
#pragma once

#include <cerrno>
#include <string>
#include <system_error>

namespace vorlane {

std::string os_error_text(int error_number);

// os_error_text(errno) at the time of the call.
inline std::string last_os_error_text() { return os_error_text(errno); }

inline std::string os_error_text(const std::error_code& error) {
  return error.category() == std::system_category() || error.category() == std::generic_category()
             ? os_error_text(error.value())
             : error.message();
}

}  // namespace vorlane
