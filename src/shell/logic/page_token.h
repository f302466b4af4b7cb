// The page's per-load token, which tells the shell's own page from any
// other frame that can reach the script message handler.
//
// WebKit offers the "vorlane" handler to every frame of a window, frames of
// other origins among them (a sandboxed srcdoc frame, about:blank). The
// shell therefore writes a fresh token into the bridge script before each
// load of the window's top frame; the bridge keeps it in its closure and
// starts every message with it. A message that does not start with the
// token of the window's current document is refused, never run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane::shell {

// Length of a token: 32 lower-case hex digits (128 random bits).
inline constexpr std::size_t kPageTokenLength = 32;

// A new token from the kernel's random source.
std::string new_page_token();

// The tokens of one window: the one written into the bridge script for the
// next document, and the one of the document on screen.
class PageTokens {
 public:
  // A new token for the document a load that starts now will bring (the
  // caller writes it into the bridge script before that document exists).
  // The document on screen keeps its token until the new one commits, so a
  // load that fails leaves it working.
  const std::string& begin_load();

  // The top frame committed a new document, which carries the token of the
  // last begin_load(); the previous document's token is void from now on.
  void commit();

  // The message after the token when `message` starts with the token of
  // the document on screen or of the one being loaded; nothing otherwise
  // (also before any begin_load()). Compares in time independent of where
  // a wrong token differs.
  std::optional<std::string_view> message_body(std::string_view message) const;

 private:
  std::optional<std::string> loading_;
  std::optional<std::string> committed_;
};

// The refusal of a message that does not carry the page's token.
inline constexpr std::string_view kMessageWithoutToken =
    "message refused: it does not come from the window's page";

}  // namespace vorlane::shell
