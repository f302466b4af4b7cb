// plugin:clipboard-manager|write_image, reached by a POST of the page to its
// own scheme (vorlane://localhost/__clipboard/image?width=W&height=H, the
// body the RGBA pixels): WebKitGTK's script messages cannot carry binary
// data, and the pixels as JSON numbers would be tens of megabytes of text.
//
// The caller's window is the web view the request came from, held to its
// capability list like any platform command. The size and the body's
// length are checked (shell/logic/clipboard_image.h) before an image is
// made; a refused or malformed post leaves the clipboard as it was. The
// reply is 200 with the body "null", or an error status with the error
// text as a plain-text body.
#pragma once

#include <webkit2/webkit2.h>

namespace vorlane::shell {

class Shell;

// True for a request this module answers: a POST to the clipboard image path.
bool is_clipboard_image_post(WebKitURISchemeRequest* request);

// Answers `request` (main thread); the body is read asynchronously.
void serve_clipboard_image_post(Shell& shell, WebKitURISchemeRequest* request);

}  // namespace vorlane::shell
