// Long strings of one page's calls and replies, carried in pieces beside the
// messages that hold them.
//
// One message of a hundred megabytes costs the window's thread seconds:
// WebKit copies it, the shell converts it to UTF-8 and back, and the page
// parses it, each in one go while no frame is drawn. So the bridge sends
// every string longer than a piece (or one that looks like a marker) on
// its own, a piece per message, and puts a marker in its place in the
// call; the shell puts the text back before the command runs. A reply does
// the same the other way: its long strings stay with the shell, the reply
// names them, and the page takes them a piece at a time. No piece holds
// the window longer than a few milliseconds, and the texts are joined off
// the window's thread where the command runs there.
//
// The messages after the page token (bridge.js writes them):
//   "text-piece ID INDEX more|last\n" + raw text   a piece of the page's text ID
//   "text-take ID INDEX"                            asks for piece INDEX of reply text ID
// A marker is kTextMarker followed by the text's id in decimal. Since every
// string starting with kTextMarker travels as a text itself, a marker in a
// message or reply is always one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace vorlane::shell {

// How long one piece is: UTF-16 code units from the page, UTF-8 bytes from
// the shell. A megabyte converts and copies in about a millisecond.
inline constexpr std::size_t kBridgePieceLength = std::size_t{1} << 20;

// The start of a marker string: a NUL, which no command argument starts
// with, and a name.
inline constexpr std::string_view kTextMarker{"\0vorlane-text:", 14};
// The marker's start as the page's JSON encoder writes it in a message.
inline constexpr std::string_view kEscapedTextMarker = "\\u0000vorlane-text:";

// The piece length of this run: kBridgePieceLength, or a smaller whole
// number of at least 2 given as `override_text` (a test hook; anything else
// is ignored).
std::size_t bridge_piece_length(const char* override_text);

// One "text-piece" message.
struct TextPiece {
  std::uint64_t id = 0;
  std::uint64_t index = 0;
  bool last = false;
  std::string_view body;
};

// The piece inside `message` when it is a "text-piece" message; nothing for
// any other message.
std::optional<TextPiece> parse_text_piece(std::string_view message);

// One "text-take" message: the reply text's id and the piece asked for.
struct TextTake {
  std::uint64_t id = 0;
  std::uint64_t index = 0;
};
std::optional<TextTake> parse_text_take(std::string_view message);

// The number of UTF-16 code units of the UTF-8 `text` (as the page counts
// its length).
std::size_t utf16_length(std::string_view text);

// Makes a piece's text valid UTF-8. The bridge sends lone surrogates as
// U+FFFD already (the engine's conversion would drop them); a script
// engine that writes one in its three-byte form (ED A0..BF xx) gets one
// U+FFFD for it too, as the message parser reads an escaped one; anything
// else that is not UTF-8 is replaced as lossy_utf8 does.
void replace_lone_surrogates(std::string& text);

// The texts of one window's page: those the page is sending, and those of
// replies waiting for the page to take them. Any thread. The owner clears
// it when the window's page changes (a half-sent text or an untaken reply
// of the page before is dropped then).
class PageTexts {
 public:
  // Adds a piece the page sent. Pieces come in order from 0; the last one
  // completes the text. `units` is the piece's length in UTF-16 code units;
  // a text longer than `limit` of them is dropped with the message_too_large
  // error, an out-of-order piece with "invalid message: piece N of text ID
  // is out of order".
  Status add_piece(const TextPiece& piece, std::string body, std::size_t units, std::size_t limit);

  // Replaces every marker string in `value` by the whole text it names,
  // taking that text out of the store. `envelope_units` is the length of
  // the call's own message; when it and the texts together are longer than
  // `limit` the call is refused with the message_too_large error. A marker
  // of a text that was not sent whole gives "invalid message: text ID was
  // not sent". The texts are joined here: call it off the window's thread
  // where the command runs there.
  Status put_texts_into(Json& value, std::size_t envelope_units, std::size_t limit);

  // The number of the page the store serves; clear() moves it on.
  std::uint64_t page() const;

  // Moves every string of `value` longer than `piece_bytes`, or starting
  // with kTextMarker, into the store (made valid UTF-8 first) and leaves a
  // marker in its place. Gives [[id, piece count], ...] (empty when nothing
  // moved) and adds the bytes moved to `bytes_moved`. For the page numbered
  // `page` only: when the store serves another page by now, the texts are
  // not kept and std::nullopt says the reply cannot reach its page.
  std::optional<Json> take_texts_out(Json& value, std::size_t piece_bytes, std::uint64_t page,
                                     std::size_t& bytes_moved);

  // Piece `index` of reply text `id`; the text is forgotten after its last
  // piece. Errors: "no reply text ID" (never held, taken whole, or of a
  // page before), "reply text ID has no piece INDEX".
  Result<std::string> reply_piece(std::uint64_t id, std::uint64_t index);

  // Drops a reply text the page will not take (its call failed after all).
  void forget_reply_text(std::uint64_t id);

  // Drops everything; the texts of calls and replies still under way for
  // the page before are not kept.
  void clear();

 private:
  struct Incoming {
    std::vector<std::string> pieces;
    std::size_t units = 0;
    bool complete = false;
  };
  struct Outgoing {
    std::string text;
    // Where each piece after the first starts.
    std::vector<std::size_t> cuts;
  };

  mutable std::mutex mutex_;
  std::uint64_t page_ = 0;
  std::map<std::uint64_t, Incoming> incoming_;
  std::map<std::uint64_t, Outgoing> outgoing_;
  std::uint64_t next_outgoing_ = 1;
};

}  // namespace vorlane::shell
