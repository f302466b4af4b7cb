#include "core/args.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vorlane {
namespace {

// Escapes a string the way the JSON reader quotes it inside messages.
std::string quote_debug(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char buf[16];
          std::snprintf(buf, sizeof buf, "\\u{%x}", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string format_float(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, end);
  if (text.find_first_of(".eE") == std::string::npos) text += ".0";
  return text;
}

[[noreturn]] void invalid_type(const Json& found, std::string_view expected) {
  throw DecodeError("invalid type: " + describe_json_value(found) + ", expected " +
                    std::string(expected));
}

}  // namespace

std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null:
      return "null";
    case Json::value_t::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_integer:
      return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_unsigned:
      return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_float:
      return "floating point `" + format_float(value.get<double>()) + "`";
    case Json::value_t::string:
      return "string " + quote_debug(value.get_ref<const std::string&>());
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "unknown";
  }
}

std::string decode_string(const Json& value) {
  if (!value.is_string()) invalid_type(value, "a string");
  return value.get<std::string>();
}

bool decode_bool(const Json& value) {
  if (!value.is_boolean()) invalid_type(value, "a boolean");
  return value.get<bool>();
}

double decode_f64(const Json& value) {
  if (!value.is_number()) invalid_type(value, "f64");
  return value.get<double>();
}

std::uint32_t decode_u32(const Json& value) {
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > std::numeric_limits<std::uint32_t>::max())
      throw DecodeError("invalid value: integer `" + std::to_string(n) + "`, expected u32");
    return static_cast<std::uint32_t>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0 || n > std::numeric_limits<std::uint32_t>::max())
      throw DecodeError("invalid value: integer `" + std::to_string(n) + "`, expected u32");
    return static_cast<std::uint32_t>(n);
  }
  invalid_type(value, "u32");
}

std::vector<std::string> decode_string_list(const Json& value) {
  if (!value.is_array()) invalid_type(value, "a sequence");
  std::vector<std::string> list;
  list.reserve(value.size());
  for (const auto& item : value) list.push_back(decode_string(item));
  return list;
}

std::vector<std::uint8_t> decode_byte_list(const Json& value) {
  if (!value.is_array()) invalid_type(value, "a sequence");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  for (const auto& item : value) {
    if (item.is_number_unsigned() || item.is_number_integer()) {
      auto n = item.get<std::int64_t>();
      if (item.is_number_unsigned() && item.get<std::uint64_t>() > 255)
        throw DecodeError("invalid value: integer `" + std::to_string(item.get<std::uint64_t>()) +
                          "`, expected u8");
      if (n < 0 || n > 255)
        throw DecodeError("invalid value: integer `" + std::to_string(n) + "`, expected u8");
      bytes.push_back(static_cast<std::uint8_t>(n));
    } else {
      invalid_type(item, "u8");
    }
  }
  return bytes;
}

std::optional<std::string> decode_optional_string(const Json& value) {
  if (value.is_null()) return std::nullopt;
  return decode_string(value);
}

void decode_record(const Json& value, std::string_view record_name,
                   const std::vector<RecordField>& fields) {
  const std::string description =
      "struct " + std::string(record_name) + " with " + std::to_string(fields.size()) + " elements";
  if (value.is_object()) {
    std::vector<const std::string*> keys;
    keys.reserve(value.size());
    for (auto it = value.begin(); it != value.end(); ++it) keys.push_back(&it.key());
    std::sort(keys.begin(), keys.end(), [](auto* a, auto* b) { return *a < *b; });
    std::vector<bool> given(fields.size(), false);
    for (const std::string* key : keys) {
      for (std::size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].name != *key) continue;
        fields[i].decode(value.at(*key));
        given[i] = true;
        break;
      }
    }
    for (std::size_t i = 0; i < fields.size(); ++i)
      if (fields[i].required && !given[i])
        throw DecodeError("missing field `" + std::string(fields[i].name) + "`");
    return;
  }
  if (value.is_array()) {
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= value.size())
        throw DecodeError("invalid length " + std::to_string(value.size()) + ", expected " +
                          description);
      fields[i].decode(value[i]);
    }
    if (value.size() > fields.size())
      throw DecodeError("invalid length " + std::to_string(value.size()) + ", expected " +
                        description);
    return;
  }
  invalid_type(value, "struct " + std::string(record_name));
}

RecordReader::RecordReader(const Json& value, std::string_view record_name,
                           std::vector<std::string> fields)
    : value_(&value), fields_(std::move(fields)) {
  const std::string description = "struct " + std::string(record_name) + " with " +
                                  std::to_string(fields_.size()) + " elements";
  if (value.is_array()) {
    is_array_ = true;
    if (value.size() != fields_.size())
      throw DecodeError("invalid length " + std::to_string(value.size()) + ", expected " +
                        description);
  } else if (!value.is_object()) {
    invalid_type(value, "struct " + std::string(record_name));
  }
}

const Json* RecordReader::find(std::string_view field) const {
  if (is_array_) {
    for (std::size_t i = 0; i < fields_.size(); ++i)
      if (fields_[i] == field) return &(*value_)[i];
    return nullptr;
  }
  auto it = value_->find(std::string(field));
  return it == value_->end() ? nullptr : &*it;
}

const Json& RecordReader::require(std::string_view field) const {
  const Json* member = find(field);
  if (member == nullptr) throw DecodeError("missing field `" + std::string(field) + "`");
  return *member;
}

std::string RecordReader::string(std::string_view field) const {
  return decode_string(require(field));
}

bool RecordReader::boolean(std::string_view field) const { return decode_bool(require(field)); }

std::optional<std::string> RecordReader::optional_string(std::string_view field) const {
  const Json* member = find(field);
  if (member == nullptr || member->is_null()) return std::nullopt;
  return decode_string(*member);
}

std::optional<double> RecordReader::optional_f64(std::string_view field) const {
  const Json* member = find(field);
  if (member == nullptr || member->is_null()) return std::nullopt;
  return decode_f64(*member);
}

std::optional<std::uint32_t> RecordReader::optional_u32(std::string_view field) const {
  const Json* member = find(field);
  if (member == nullptr || member->is_null()) return std::nullopt;
  return decode_u32(*member);
}

std::optional<bool> RecordReader::optional_bool(std::string_view field) const {
  const Json* member = find(field);
  if (member == nullptr || member->is_null()) return std::nullopt;
  return decode_bool(*member);
}

Args::Args(std::string command, const Json* arguments, std::string window_label)
    : command_(std::move(command)), arguments_(arguments), window_label_(std::move(window_label)) {}

ArgError Args::failure(std::string_view key, std::string_view reason) const {
  return ArgError("invalid args `" + std::string(key) + "` for command `" + command_ +
                  "`: " + std::string(reason));
}

const Json* Args::find(std::string_view key) const {
  if (arguments_ == nullptr)
    throw failure(key, "command " + command_ + " expected a value for key " + std::string(key) +
                           " but the IPC call used a bytes payload");
  if (!arguments_->is_object()) return nullptr;
  auto it = arguments_->find(std::string(key));
  return it == arguments_->end() ? nullptr : &*it;
}

const Json& Args::require(std::string_view key) const {
  const Json* member = find(key);
  if (member == nullptr)
    throw failure(key, "command " + command_ + " missing required key " + std::string(key));
  return *member;
}

std::string Args::string(std::string_view key) const { return decode(key, decode_string); }

bool Args::boolean(std::string_view key) const { return decode(key, decode_bool); }

std::vector<std::string> Args::string_list(std::string_view key) const {
  return decode(key, decode_string_list);
}

std::vector<std::uint8_t> Args::byte_list(std::string_view key) const {
  return decode(key, decode_byte_list);
}

Json Args::value(std::string_view key) const { return require(key); }

std::optional<std::string> Args::optional_string(std::string_view key) const {
  const Json* member = find(key);
  if (member == nullptr) return std::nullopt;
  try {
    return decode_optional_string(*member);
  } catch (const DecodeError& e) {
    throw failure(key, e.what());
  }
}

Channel Args::channel(std::string_view key) const {
  return decode(key, [this](const Json& value) {
    if (!value.is_string()) invalid_type(value, "a channel");
    const auto& text = value.get_ref<const std::string&>();
    if (text.rfind(kChannelPrefix, 0) != 0)
      throw DecodeError("invalid value: " + describe_json_value(value) + ", expected a channel");
    std::string_view digits(text);
    digits.remove_prefix(kChannelPrefix.size());
    std::uint64_t id = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
      throw DecodeError("invalid value: " + describe_json_value(value) + ", expected a channel");
    return Channel{window_label_, id};
  });
}

}  // namespace vorlane
