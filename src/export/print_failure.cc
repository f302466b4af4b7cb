#include "export/print_failure.h"

#include <cstdio>

namespace vorlane {

std::string print_failure_text(std::string_view description, std::uint32_t code) {
  const std::size_t end = description.find_last_not_of(" \t\r\n\v\f");
  description = end == std::string_view::npos ? std::string_view() : description.substr(0, end + 1);
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08X", code);
  if (description.empty()) return hex;
  return std::string(description) + " (" + hex + ")";
}

}  // namespace vorlane
