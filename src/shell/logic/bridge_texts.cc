#include "shell/logic/bridge_texts.h"

#include <charconv>
#include <cstring>
#include <utility>

#include "base/utf8.h"
#include "shell/logic/bridge_limits.h"

namespace vorlane::shell {
namespace {

constexpr std::string_view kPiecePrefix = "text-piece ";
constexpr std::string_view kTakePrefix = "text-take ";

// Reads a decimal number at the start of `text` and the one character
// after it, which must be `separator` (or the end, when it is '\0').
bool read_number(std::string_view& text, char separator, std::uint64_t& number) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end == text.data()) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  if (separator == '\0') return text.empty();
  if (text.empty() || text.front() != separator) return false;
  text.remove_prefix(1);
  return true;
}

std::string marker_of(std::uint64_t id) { return std::string(kTextMarker) + std::to_string(id); }

// The id a marker string names, or nothing for any other string.
std::optional<std::uint64_t> marker_id(const std::string& text) {
  if (!std::string_view(text).starts_with(kTextMarker)) return std::nullopt;
  std::string_view rest = std::string_view(text).substr(kTextMarker.size());
  std::uint64_t id = 0;
  if (!read_number(rest, '\0', id)) return std::nullopt;
  return id;
}

// Calls `visit` on every string of `value`, depth first.
template <typename Visit>
void each_string(Json& value, Visit& visit) {
  if (value.is_string()) {
    visit(value);
  } else if (value.is_array() || value.is_object()) {
    for (Json& element : value) each_string(element, visit);
  }
}

// Where the pieces of `text` after the first start: every `piece_bytes`
// bytes, moved back to the start of a character.
std::vector<std::size_t> piece_cuts(std::string_view text, std::size_t piece_bytes) {
  std::vector<std::size_t> cuts;
  std::size_t start = 0;
  while (text.size() - start > piece_bytes) {
    std::size_t cut = start + piece_bytes;
    // A continuation byte (10xxxxxx) is inside a character.
    while (cut > start + 1 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    cuts.push_back(cut);
    start = cut;
  }
  return cuts;
}

}  // namespace

std::size_t bridge_piece_length(const char* override_text) {
  if (override_text == nullptr) return kBridgePieceLength;
  std::string_view text(override_text);
  std::uint64_t length = 0;
  if (!read_number(text, '\0', length) || length < 2 || length > kBridgePieceLength)
    return kBridgePieceLength;
  return static_cast<std::size_t>(length);
}

std::optional<TextPiece> parse_text_piece(std::string_view message) {
  if (!message.starts_with(kPiecePrefix)) return std::nullopt;
  message.remove_prefix(kPiecePrefix.size());
  TextPiece piece;
  if (!read_number(message, ' ', piece.id) || !read_number(message, ' ', piece.index))
    return std::nullopt;
  const std::size_t newline = message.find('\n');
  if (newline == std::string_view::npos) return std::nullopt;
  const std::string_view kind = message.substr(0, newline);
  if (kind != "more" && kind != "last") return std::nullopt;
  piece.last = kind == "last";
  piece.body = message.substr(newline + 1);
  return piece;
}

std::optional<TextTake> parse_text_take(std::string_view message) {
  if (!message.starts_with(kTakePrefix)) return std::nullopt;
  message.remove_prefix(kTakePrefix.size());
  TextTake take;
  if (!read_number(message, ' ', take.id) || !read_number(message, '\0', take.index))
    return std::nullopt;
  return take;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Every character starts with one byte that is no continuation byte;
    // a four-byte one is a surrogate pair.
    if ((byte & 0xC0) != 0x80) ++units;
    if (byte >= 0xF0) ++units;
  }
  return units;
}

void replace_lone_surrogates(std::string& text) {
  auto* data = reinterpret_cast<unsigned char*>(text.data());
  const std::size_t size = text.size();
  for (std::size_t i = 0; i + 2 < size; ++i) {
    const void* found = std::memchr(data + i, 0xED, size - 2 - i);
    if (found == nullptr) break;
    i = static_cast<std::size_t>(static_cast<const unsigned char*>(found) - data);
    if (data[i + 1] >= 0xA0 && data[i + 1] <= 0xBF && (data[i + 2] & 0xC0) == 0x80) {
      // U+FFFD is three bytes as well: replaced in place.
      data[i] = 0xEF;
      data[i + 1] = 0xBF;
      data[i + 2] = 0xBD;
      i += 2;
    }
  }
  if (!is_valid_utf8(text)) text = lossy_utf8(text);
}

Status PageTexts::add_piece(const TextPiece& piece, std::string body, std::size_t units,
                            std::size_t limit) {
  std::lock_guard lock(mutex_);
  Incoming& incoming = incoming_[piece.id];
  if (incoming.complete || piece.index != incoming.pieces.size()) {
    incoming_.erase(piece.id);
    return make_error("invalid message: piece " + std::to_string(piece.index) + " of text " +
                      std::to_string(piece.id) + " is out of order");
  }
  incoming.units += units;
  if (incoming.units > limit) {
    const std::size_t length = incoming.units;
    incoming_.erase(piece.id);
    return make_error(message_too_large(length, limit));
  }
  incoming.pieces.push_back(std::move(body));
  incoming.complete = piece.last;
  return ok_status();
}

Status PageTexts::put_texts_into(Json& value, std::size_t envelope_units, std::size_t limit) {
  // Taken out under the lock, joined after it.
  std::vector<std::pair<Json*, Incoming>> found;
  std::string missing;
  {
    std::lock_guard lock(mutex_);
    auto visit = [&](Json& text) {
      const auto id = marker_id(text.get_ref<const std::string&>());
      if (!id) return;
      const auto entry = incoming_.find(*id);
      if (entry == incoming_.end() || !entry->second.complete) {
        if (missing.empty()) missing = std::to_string(*id);
        return;
      }
      found.emplace_back(&text, std::move(entry->second));
      incoming_.erase(entry);
    };
    each_string(value, visit);
  }
  if (!missing.empty()) return make_error("invalid message: text " + missing + " was not sent");
  std::size_t units = envelope_units;
  for (const auto& [slot, text] : found) units += text.units;
  if (units > limit) return make_error(message_too_large(units, limit));
  for (auto& [slot, text] : found) {
    std::size_t bytes = 0;
    for (const std::string& piece : text.pieces) bytes += piece.size();
    std::string joined = std::move(text.pieces.front());
    joined.reserve(bytes);
    for (std::size_t i = 1; i < text.pieces.size(); ++i) {
      joined += text.pieces[i];
      std::string().swap(text.pieces[i]);
    }
    *slot = std::move(joined);
  }
  return ok_status();
}

std::uint64_t PageTexts::page() const {
  std::lock_guard lock(mutex_);
  return page_;
}

std::optional<Json> PageTexts::take_texts_out(Json& value, std::size_t piece_bytes,
                                              std::uint64_t page, std::size_t& bytes_moved) {
  Json listed = Json::array();
  std::vector<std::pair<Json*, Outgoing>> moved;
  auto visit = [&](Json& text) {
    auto& string = text.get_ref<std::string&>();
    if (string.size() <= piece_bytes && !std::string_view(string).starts_with(kTextMarker)) return;
    Outgoing outgoing;
    outgoing.text = std::move(string);
    if (!is_valid_utf8(outgoing.text)) outgoing.text = lossy_utf8(outgoing.text);
    outgoing.cuts = piece_cuts(outgoing.text, piece_bytes);
    bytes_moved += outgoing.text.size();
    moved.emplace_back(&text, std::move(outgoing));
  };
  each_string(value, visit);
  if (moved.empty()) return listed;
  std::lock_guard lock(mutex_);
  if (page != page_) return std::nullopt;
  for (auto& [slot, outgoing] : moved) {
    const std::uint64_t id = next_outgoing_++;
    listed.push_back(Json::array({id, outgoing.cuts.size() + 1}));
    *slot = marker_of(id);
    outgoing_.emplace(id, std::move(outgoing));
  }
  return listed;
}

Result<std::string> PageTexts::reply_piece(std::uint64_t id, std::uint64_t index) {
  std::lock_guard lock(mutex_);
  const auto entry = outgoing_.find(id);
  if (entry == outgoing_.end()) return make_error("no reply text " + std::to_string(id));
  const Outgoing& outgoing = entry->second;
  const std::size_t pieces = outgoing.cuts.size() + 1;
  if (index >= pieces) {
    return make_error("reply text " + std::to_string(id) + " has no piece " +
                      std::to_string(index));
  }
  const std::size_t start = index == 0 ? 0 : outgoing.cuts[index - 1];
  const std::size_t end = index + 1 == pieces ? outgoing.text.size() : outgoing.cuts[index];
  std::string piece = outgoing.text.substr(start, end - start);
  if (index + 1 == pieces) outgoing_.erase(entry);
  return piece;
}

void PageTexts::forget_reply_text(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  outgoing_.erase(id);
}

void PageTexts::clear() {
  std::lock_guard lock(mutex_);
  ++page_;
  incoming_.clear();
  outgoing_.clear();
}

}  // namespace vorlane::shell
