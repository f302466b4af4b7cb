// Where a page of the program may navigate.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::shell {

// True for the program's own pages (vorlane://localhost/...), the empty
// documents about:blank and about:srcdoc, and addresses starting with
// `extra_prefix` when one is given (the export window's temporary page).
// Everything else is refused: the program never leaves its own page.
bool navigation_allowed(std::string_view uri, const std::optional<std::string>& extra_prefix);

}  // namespace vorlane::shell
