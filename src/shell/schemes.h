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

#include <functional>
#include <string>

namespace vorlane::shell {

class AssetStore;

// Answers a POST to the page's scheme that the scheme itself does not
// serve (the clipboard image, shell/clipboard_image_post.h).
using PagePostHandler = std::function<void(WebKitURISchemeRequest*)>;

// Registers both schemes on `context` and marks them secure and
// CORS-enabled. `assets` and `content_security_policy` must outlive the
// context. A POST to the clipboard image path goes to `post_handler`; every
// other method but GET and HEAD is refused (405).
void register_schemes(WebKitWebContext* context, AssetStore& assets,
                      const std::string& content_security_policy, PagePostHandler post_handler);

}  // namespace vorlane::shell
