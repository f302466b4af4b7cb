#include "documents/text_encoding.h"

#include "base/utf8.h"
#include "documents/encoding_detector.h"
#include "documents/encoding_labels.h"
#include "documents/legacy_codec.h"

namespace vorlane {
namespace {

Error invalid() { return make_error(std::string(kTextEncodingInvalid)); }

bool starts_with(std::string_view bytes, std::string_view prefix) {
  return bytes.substr(0, prefix.size()) == prefix;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

std::string encode_utf16(std::string_view text, bool little_endian, bool bom) {
  const std::u16string units = utf8_to_utf16(text);
  std::string bytes;
  bytes.reserve(units.size() * 2 + 2);
  if (bom) bytes += little_endian ? "\xFF\xFE" : "\xFE\xFF";
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    if (little_endian) {
      bytes += low;
      bytes += high;
    } else {
      bytes += high;
      bytes += low;
    }
  }
  return bytes;
}

// The standard decoder of `name` for bytes that are not UTF-8 (rule 5).
Result<std::string> decode_in(std::string_view name, std::string_view bytes) {
  if (name == "UTF-8") {
    if (!is_valid_utf8(bytes)) return invalid();
    return std::string(bytes);
  }
  if (name == "UTF-16LE") return decode_utf16_text(bytes, true);
  if (name == "UTF-16BE") return decode_utf16_text(bytes, false);
  return decode_legacy_text(name, bytes);
}

}  // namespace

Json text_encoding_json(const TextEncoding& encoding) {
  Json json = Json::object();
  json["name"] = encoding.name;
  json["bom"] = encoding.bom;
  return json;
}

Result<std::string> decode_utf16_text(std::string_view bytes, bool little_endian) {
  if (bytes.size() % 2 != 0) return invalid();
  std::u16string units(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = little_endian ? static_cast<char16_t>(first | (second << 8))
                             : static_cast<char16_t>((first << 8) | second);
  }
  std::optional<std::string> text = utf16_to_utf8(units);
  if (!text) return invalid();
  return std::move(*text);
}

Result<DecodedText> decode_text_bytes(std::string bytes) {
  if (starts_with(bytes, "\xEF\xBB\xBF")) {
    if (!is_valid_utf8(std::string_view(bytes).substr(3))) return invalid();
    bytes.erase(0, 3);
    return DecodedText{std::move(bytes), {"UTF-8", true}};
  }
  for (const bool little_endian : {true, false}) {
    if (starts_with(bytes, little_endian ? "\xFF\xFE" : "\xFE\xFF")) {
      Result<std::string> text =
          decode_utf16_text(std::string_view(bytes).substr(2), little_endian);
      if (!text) return std::move(text).take_error();
      return DecodedText{std::move(*text), {little_endian ? "UTF-16LE" : "UTF-16BE", true}};
    }
  }
  if (is_valid_utf8(bytes)) return DecodedText{std::move(bytes), {"UTF-8", false}};

  std::string name = detect_encoding(bytes);
  Result<std::string> text = decode_in(name, bytes);
  if (!text) return std::move(text).take_error();
  return DecodedText{std::move(*text), {std::move(name), false}};
}

bool saved_as_its_own_bytes(const TextEncoding& encoding) {
  const std::string form = lower_ascii(encoding.name);
  if (form == "utf-8" || form == "utf8") return !encoding.bom;
  if (form == "utf-16le" || form == "utf16le" || form == "utf-16be" || form == "utf16be") {
    return false;
  }
  std::optional<std::string_view> name = encoding_name_for_label(encoding.name);
  return name && output_encoding_name(*name) == "UTF-8";
}

Status check_text_for_save(std::string_view text) {
  if (!is_valid_utf8(text)) return invalid();
  return ok_status();
}

Result<std::string> encode_text_for_save(std::string text, const TextEncoding& encoding) {
  if (Status valid = check_text_for_save(text); !valid) return std::move(valid).take_error();
  if (saved_as_its_own_bytes(encoding)) return text;
  const std::string form = lower_ascii(encoding.name);
  if (form == "utf-8" || form == "utf8") {
    text.insert(0, "\xEF\xBB\xBF");
    return text;
  }
  if (form == "utf-16le" || form == "utf16le") return encode_utf16(text, true, encoding.bom);
  if (form == "utf-16be" || form == "utf16be") return encode_utf16(text, false, encoding.bom);

  std::optional<std::string_view> name = encoding_name_for_label(encoding.name);
  if (!name) return invalid();
  return encode_legacy_text(output_encoding_name(*name), text);
}

}  // namespace vorlane
