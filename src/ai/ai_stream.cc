#include "ai/ai_stream.h"

#include <algorithm>
#include <optional>

#include "ai/ai_json.h"
#include "ai/ai_text.h"
#include "base/utf8.h"

namespace vorlane::ai {
namespace {

const Error kInvalid{"ai_response_invalid"};
const Error kIncomplete{"ai_response_incomplete"};

bool is_true(const Json& object, const char* member) {
  if (!object.is_object()) return false;
  auto it = object.find(member);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

const std::string* string_member(const Json& object, const char* member) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(member);
  return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// The pieces one event brings, or the error it ends the stream with.
struct EventPieces {
  std::string answer;
  std::string reasoning;
};

Result<EventPieces> read_openai_event(const Json& event, bool& finished) {
  EventPieces pieces;
  if (auto* text = json_string_at(event, "/choices/0/delta/content")) pieces.answer = *text;
  if (const Json* reasoning = json_at(event, "/choices/0/delta/reasoning_content")) {
    // Present but not a string (null included): empty, without a fallback.
    if (reasoning->is_string()) pieces.reasoning = reasoning->get<std::string>();
  } else if (auto* text = json_string_at(event, "/choices/0/delta/reasoning")) {
    pieces.reasoning = *text;
  }
  if (auto* reason = json_string_at(event, "/choices/0/finish_reason")) {
    if (*reason != "stop") return kIncomplete;
    finished = true;
  }
  return pieces;
}

Result<EventPieces> read_anthropic_event(const Json& event, bool& finished) {
  EventPieces pieces;
  if (auto* text = json_string_at(event, "/delta/text")) pieces.answer = *text;
  if (auto* text = json_string_at(event, "/delta/thinking")) pieces.reasoning = *text;
  const std::string* type = json_string_at(event, "/type");
  if (type != nullptr && *type == "content_block_start") {
    auto* text = json_string_at(event, "/content_block/text");
    auto* thinking = json_string_at(event, "/content_block/thinking");
    pieces.answer = text != nullptr ? *text : std::string();
    pieces.reasoning = thinking != nullptr ? *thinking : std::string();
  }
  if (auto* reason = json_string_at(event, "/delta/stop_reason"); reason && *reason == "max_tokens")
    return kIncomplete;
  if (type != nullptr && *type == "message_stop") finished = true;
  return pieces;
}

Result<EventPieces> read_gemini_event(const Json& event, bool& finished) {
  EventPieces pieces;
  if (const Json* parts = json_at(event, "/candidates/0/content/parts");
      parts && parts->is_array()) {
    for (const Json& part : *parts) {
      const std::string* text = string_member(part, "text");
      (is_true(part, "thought") ? pieces.reasoning : pieces.answer) += text ? *text : "";
    }
  }
  if (auto* reason = json_string_at(event, "/candidates/0/finishReason")) {
    if (*reason != "STOP") return kIncomplete;
    finished = true;
  }
  return pieces;
}

// Handles the open event: its data lines joined by line feeds are the
// payload.
Status dispatch_event(AiStreamState& state, AiProtocol protocol, const AiDeltaSink& on_delta) {
  std::string payload;
  for (std::size_t i = 0; i < state.data_lines.size(); ++i) {
    if (i > 0) payload += '\n';
    payload += state.data_lines[i];
  }
  state.data_lines.clear();
  if (payload == "[DONE]") {
    state.finished = true;
    return ok_status();
  }
  auto event = parse_json_value(payload);
  if (!event) return kInvalid;
  if (event->is_object() && event->contains("error")) return kInvalid;

  Result<EventPieces> pieces = kInvalid;
  switch (protocol) {
    case AiProtocol::kOpenAi:
      pieces = read_openai_event(*event, state.finished);
      break;
    case AiProtocol::kAnthropic:
      pieces = read_anthropic_event(*event, state.finished);
      break;
    case AiProtocol::kGemini:
      pieces = read_gemini_event(*event, state.finished);
      break;
  }
  if (!pieces) return std::move(pieces).take_error();

  if (state.text.size() + pieces->answer.size() > state.max_text_bytes) return kInvalid;
  state.text += pieces->answer;
  if (pieces->answer.empty() && pieces->reasoning.empty()) return ok_status();
  try {
    Json delta = Json::object();
    delta["text"] = std::move(pieces->answer);
    delta["reasoning"] = std::move(pieces->reasoning);
    on_delta(delta);
  } catch (...) {
    // A delta that cannot reach the page is dropped; decoding goes on.
  }
  return ok_status();
}

Status handle_line(AiStreamState& state, std::string_view line, AiProtocol protocol,
                   const AiDeltaSink& on_delta) {
  if (!is_valid_utf8(line)) return kInvalid;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty()) {
    if (state.data_lines.empty()) return ok_status();
    return dispatch_event(state, protocol, on_delta);
  }
  if (line.substr(0, 5) == "data:") {
    std::string_view value = line.substr(5);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    state.data_lines.emplace_back(value);
  }
  return ok_status();
}

std::optional<std::string> json_error_message(std::string_view body) {
  auto value = parse_json_value(body);
  if (!value) return std::nullopt;
  const Json* message = json_at(*value, "/error/message");
  if (message == nullptr) message = json_at(*value, "/message");
  if (message == nullptr || !message->is_string()) return std::nullopt;
  return message->get<std::string>();
}

}  // namespace

Status parse_ai_stream(AiStreamState& state, std::string_view chunk, AiProtocol protocol,
                       const AiDeltaSink& on_delta) {
  state.pending.append(chunk);
  std::size_t start = 0;
  for (;;) {
    const std::size_t line_feed = state.pending.find('\n', std::max(start, state.scanned));
    if (line_feed == std::string::npos) {
      state.pending.erase(0, start);
      state.scanned = state.pending.size();
      if (state.pending.size() > kMaxPendingBytes) return kInvalid;
      return ok_status();
    }
    const std::string_view line(state.pending.data() + start, line_feed + 1 - start);
    start = line_feed + 1;
    state.scanned = 0;
    if (auto status = handle_line(state, line, protocol, on_delta); !status) return status;
  }
}

Result<std::string> finish_ai_stream(AiStreamState& state, AiProtocol protocol,
                                     const AiDeltaSink& on_delta) {
  // After a regular end the caller stopped reading, so a tail left in
  // `pending` is an unread fragment, not a last line to flush.
  if (!state.finished) {
    if (auto status = parse_ai_stream(state, "\n\n", protocol, on_delta); !status)
      return std::move(status).take_error();
  }
  if (!state.finished) return kIncomplete;
  const std::string_view text = trim_unicode_whitespace(state.text);
  if (text.empty()) return make_error("ai_response_empty");
  return std::string(text);
}

std::vector<std::string> collect_part_texts(const Json* parts) {
  std::vector<std::string> texts;
  if (parts == nullptr || !parts->is_array()) return texts;
  for (const Json& part : *parts) {
    if (is_true(part, "thought")) continue;
    if (const std::string* text = string_member(part, "text")) texts.push_back(*text);
  }
  return texts;
}

Result<std::string> extract_ai_reply_text(const Json& reply, AiProtocol protocol) {
  std::string text;
  switch (protocol) {
    case AiProtocol::kOpenAi:
      if (auto* content = json_string_at(reply, "/choices/0/message/content")) text = *content;
      break;
    case AiProtocol::kAnthropic:
      for (const auto& piece : collect_part_texts(json_at(reply, "/content"))) text += piece;
      break;
    case AiProtocol::kGemini:
      for (const auto& piece : collect_part_texts(json_at(reply, "/candidates/0/content/parts")))
        text += piece;
      break;
  }
  const std::string_view trimmed = trim_unicode_whitespace(text);
  if (trimmed.empty()) return make_error("ai_response_empty");
  return std::string(trimmed);
}

std::string ai_http_error_text(std::uint16_t status, std::string_view body) {
  auto message = json_error_message(body);
  return "ai_http_" + std::to_string(status) + ": " +
         (message ? *message : std::string(first_characters(body, 240)));
}

std::string ai_redacted_http_error_text(std::uint16_t status, std::string_view body,
                                        std::string_view key) {
  if (key.empty()) return ai_http_error_text(status, body);
  auto message = json_error_message(body);
  if (!message) message = std::string(first_characters(redact_api_key(body, key), 240));
  return redact_api_key("ai_http_" + std::to_string(status) + ": " + *message, key);
}

}  // namespace vorlane::ai
