// The shell's rules about addresses and names, free of GTK and WebKit so
// they are tested on their own: where a page may navigate, what the opener
// hands to the desktop, which file a scheme request names, and how a
// dialog's extension filter matches.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane::shell {

// True for the program's own pages (vorlane://localhost/...) and addresses
// starting with `extra_prefix` when one is given (the export window's
// temporary page). Everything else is refused: the program never leaves its
// own page. That includes about:blank and about:srcdoc, which the top frame
// could otherwise be sent to (WebKit asks the same for every frame, and the
// page holds no frames of its own).
bool navigation_allowed(std::string_view uri, const std::optional<std::string>& extra_prefix);

// The address the opener hands to the desktop for `url`, or none when it
// may not: only addresses starting with "http://", "https://", "mailto:" or
// "tel:" in any letter case (schemes are case-insensitive) pass, and the
// scheme is handed on in lower case ("HTTPS://A.COM" → "https://A.COM").
// Nothing else is trimmed or rewritten: " https://a" is refused.
std::optional<std::string> opener_address(std::string_view url);

// The opener's refusal of any other address (quoted cut to 100 characters).
std::string opener_url_refused(std::string_view url);

// The embedded file a vorlane:// request path names: the leading "/"
// dropped, percent-escapes decoded, "" → "index.html". Error for paths
// that cannot name an embedded file (escapes that do not decode, "..",
// NUL).
Result<std::string> page_asset_path(std::string_view request_path);

// The local file an asset:// request path names: the path after the
// leading "/" percent-decoded; it must be absolute. Error otherwise.
Result<std::string> asset_file_path(std::string_view request_path);

// The glob that matches `extension` in any letter case: "md" → "*.[mM][dD]";
// "*" (or "") matches every file.
std::string case_insensitive_pattern(const std::string& extension);

}  // namespace vorlane::shell
