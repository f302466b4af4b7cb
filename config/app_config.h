// The program's fixed configuration: identity, the main window, and the
// content-security policy of every page the shell serves. Compiled in and
// never read from disk.
#pragma once

#include <string>
#include <string_view>

namespace vorlane::config {

inline constexpr std::string_view kProductName = "Vorlane";
inline constexpr std::string_view kVersion = "0.2.22";
inline constexpr std::string_view kIdentifier = "com.vorlane.desktop";
inline constexpr std::string_view kDescription = "Vorlane local Markdown editor";

// The scheme serving the embedded page, and the one serving local images.
inline constexpr std::string_view kPageScheme = "vorlane";
inline constexpr std::string_view kPageOrigin = "vorlane://localhost";
inline constexpr std::string_view kAssetScheme = "asset";
inline constexpr std::string_view kAssetOrigin = "asset://localhost";

struct WindowConfig {
  std::string_view label;
  std::string_view page;
  std::string_view title;
  int width;
  int height;
  int min_width;
  int min_height;
};

inline constexpr WindowConfig kMainWindow{"main", "index.html", "Vorlane", 1080, 720, 640, 420};

// The viewer windows: the label is this prefix plus a number, the title
// comes with each request.
inline constexpr WindowConfig kViewerWindow{
    "visual-preview-", "index.html?visual-preview=1", "", 1100, 760, 480, 320};

// The dark theme's page colour, painted by a dark viewer's web view before
// its page draws anything (the page's own --bg under [data-theme='dark']).
inline constexpr std::string_view kDarkPageBackground = "#1e1e1e";

// Self-update: the manifest address on the release host, and the minisign
// public key (Base64 of the two-line key file) update packages must be
// signed with. The secret key is kept by the release maintainers, never in
// the repository; docs/releasing.md describes signing a release.
inline constexpr std::string_view kUpdateEndpoint =
    "https://releases.vorlane.app/downloads/latest/latest.json";
inline constexpr std::string_view kUpdatePublicKey =
    "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQTJEODRGQkMwNDEzRjgxMgpS"
    "V1FTK0JNRXZFL1lvcFQrb0NJbE56NnlEeU0xbkhKck5NNWVhSnpmUHo4azR2UXpWSGllUGsxRwo=";

// The content-security policy, directives in their fixed order.
std::string content_security_policy();

}  // namespace vorlane::config
