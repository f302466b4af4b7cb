#include "shell/logic/bridge_message.h"

#include <optional>

#include "base/error_text.h"
#include "base/json_surrogates.h"
#include "core/json_depth.h"

namespace vorlane::shell {

Result<BridgeMessage> parse_bridge_message(std::string_view text) {
  if (json_nesting_depth(text, kMaxMessageDepth) > kMaxMessageDepth)
    return make_error("invalid message: nested deeper than " + std::to_string(kMaxMessageDepth) +
                      " levels");
  // A lone surrogate escape reads as U+FFFD, as the page's own encoder
  // writes it; only a message that has one is copied.
  const std::optional<std::string> repaired = without_lone_surrogate_escapes(text);
  if (repaired) text = *repaired;
  Json parsed;
  try {
    parsed = Json::parse(text);
  } catch (const Json::exception& e) {
    return make_error("invalid message: " + json_reader_error_text(e));
  }
  if (!parsed.is_object()) return make_error("invalid message: expected an object");
  auto command = parsed.find("cmd");
  if (command == parsed.end() || !command->is_string())
    return make_error("invalid message: missing command name");

  BridgeMessage message;
  message.command = command->get<std::string>();
  auto args = parsed.find("args");
  message.args = args == parsed.end() ? Json::object() : std::move(*args);
  return message;
}

std::optional<std::string_view> leading_command_name(std::string_view text) {
  constexpr std::string_view kHead = R"({"cmd":")";
  if (text.substr(0, kHead.size()) != kHead) return std::nullopt;
  const std::size_t end = text.find('"', kHead.size());
  if (end == std::string_view::npos || end + 1 >= text.size() || text[end + 1] != ',')
    return std::nullopt;
  const std::string_view name = text.substr(kHead.size(), end - kHead.size());
  if (name.empty() || name.find('\\') != std::string_view::npos) return std::nullopt;
  return name;
}

std::string encode_reply(const Result<Json>& outcome) {
  if (!outcome.ok()) {
    Json reply = Json::object();
    reply["err"] = outcome.error();
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
  // The value is written where it is, not copied into an envelope first: a
  // reply of 20,000 listed entries is tens of thousands of small blocks,
  // and copying them took longer than writing the text. The envelope's
  // head goes in front of the text, which has room to spare from growing.
  constexpr std::string_view kHead = R"({"ok":)";
  std::string text = outcome.value().dump(-1, ' ', false, Json::error_handler_t::replace);
  text.reserve(text.size() + kHead.size() + 1);
  text.insert(0, kHead);
  text += '}';
  return text;
}

std::string to_script_literal(const Json& value) {
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
    if (static_cast<unsigned char>(text[i]) == 0xE2 && i + 2 < text.size() &&
        static_cast<unsigned char>(text[i + 1]) == 0x80 &&
        (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
         static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
      out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      i += 2;
      continue;
    }
    out += text[i];
  }
  return out;
}

}  // namespace vorlane::shell
