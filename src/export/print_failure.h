// The text of a failure reported by the printing machinery (WebKit, GTK,
// GIO): its description followed by its code, so that two failures with the
// same wording can still be told apart in a report.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vorlane {

// `description` without the white space at its end, then " (0x", `code` as
// eight upper-case hexadecimal digits, and ")"; for an empty (or blank)
// description the code alone: "0x000001F4".
std::string print_failure_text(std::string_view description, std::uint32_t code);

}  // namespace vorlane
