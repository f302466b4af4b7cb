// The two URI schemes of the shell's pages.
//
// vorlane://localhost/<path> serves the embedded page (MIME type by
// extension, the content-security policy as a header; the query is
// ignored; an unknown path is 404). asset://localhost/<percent-encoded
// absolute path> serves local image files to the page; anything that is
// not a regular file of an image type is refused (403, or 404 when it does
// not exist).
#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

#include "core/result.h"

namespace vorlane::shell {

class AssetStore;

// Registers both schemes on `context` and marks them secure and
// CORS-enabled. `assets` and `content_security_policy` must outlive the
// context.
void register_schemes(WebKitWebContext* context, AssetStore& assets,
                      const std::string& content_security_policy);

// The embedded file a vorlane:// request path names: the leading "/"
// dropped, percent-escapes decoded, "" → "index.html". Error for paths
// that cannot name an embedded file (escapes that do not decode, "..",
// NUL).
Result<std::string> page_asset_path(std::string_view request_path);

// The local file an asset:// request path names: the path after the
// leading "/" percent-decoded; it must be absolute. Error otherwise.
Result<std::string> asset_file_path(std::string_view request_path);

}  // namespace vorlane::shell
