// The encoders and decoders against the Encoding Standard's reference
// implementation (data/encoding_reference.json, made by
// make_encoding_reference.cjs from text-encoding 0.7.0).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "base/utf8.h"
#include "documents/encoding_detector.h"
#include "documents/encoding_labels.h"
#include "documents/legacy_codec.h"
#include "documents/text_encoding.h"

namespace vorlane {
namespace {

const Json& reference() {
  static const Json data = [] {
    const auto file =
        std::filesystem::path(__FILE__).parent_path() / "data" / "encoding_reference.json";
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str());
  }();
  return data;
}

std::string from_hex(const std::string& hex) {
  std::string bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  }
  return bytes;
}

std::string to_hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    hex += digits[static_cast<unsigned char>(c) >> 4];
    hex += digits[static_cast<unsigned char>(c) & 15];
  }
  return hex;
}

// The first position where two byte strings differ, for readable failures.
std::string first_difference(std::string_view expected, std::string_view actual) {
  std::size_t i = 0;
  while (i < expected.size() && i < actual.size() && expected[i] == actual[i]) ++i;
  return "first difference at byte " + std::to_string(i) + ": expected " +
         to_hex(expected.substr(i, 8)) + ", got " + to_hex(actual.substr(i, 8));
}

TEST(EncodingReferenceTest, EveryReferenceLabelNamesTheSameEncoding) {
  for (const auto& [label, name] : reference()["labels"].items()) {
    auto found = encoding_name_for_label(label);
    ASSERT_TRUE(found.has_value()) << label;
    EXPECT_EQ(*found, name.get<std::string>()) << label;
  }
}

TEST(EncodingReferenceTest, SingleByteEncodingsMatchEveryByteBothWays) {
  for (const auto& [name, table] : reference()["singleByte"].items()) {
    for (int i = 0; i < 128; ++i) {
      const std::string byte(1, static_cast<char>(0x80 + i));
      const Json& expected = table[i];
      auto decoded = decode_legacy_text(name, byte);
      if (expected.is_null()) {
        EXPECT_FALSE(decoded.ok()) << name << " byte " << to_hex(byte) << " must be undefined";
        continue;
      }
      std::string text;
      append_utf8(text, expected.get<char32_t>());
      ASSERT_TRUE(decoded.ok()) << name << " byte " << to_hex(byte);
      EXPECT_EQ(*decoded, text) << name << " byte " << to_hex(byte);
      auto encoded = encode_legacy_text(name, text);
      ASSERT_TRUE(encoded.ok()) << name << " U+" << to_hex(text);
      EXPECT_EQ(*encoded, byte) << name << " text " << to_hex(text);
    }
    // ASCII passes through unchanged, control codes included.
    std::string ascii;
    for (int c = 0; c < 0x80; ++c) ascii += static_cast<char>(c);
    EXPECT_EQ(decode_legacy_text(name, ascii).value(), ascii) << name;
    EXPECT_EQ(encode_legacy_text(name, ascii).value(), ascii) << name;
  }
}

TEST(EncodingReferenceTest, MultiByteSamplesEncodeAndDecodeLikeTheReference) {
  for (const Json& sample : reference()["samples"]) {
    const std::string name = sample["encoding"];
    const std::string label = name + " (" + sample["kind"].get<std::string>() + ")";
    const std::string text = sample["text"];
    const std::string bytes = from_hex(sample["bytes"]);
    auto encoded = encode_legacy_text(name, text);
    ASSERT_TRUE(encoded.ok()) << label << ": " << encoded.error();
    EXPECT_TRUE(*encoded == bytes) << label << ": " << first_difference(bytes, *encoded);
    auto decoded = decode_legacy_text(name, bytes);
    ASSERT_TRUE(decoded.ok()) << label << ": " << decoded.error();
    const std::string expected = sample["decoded"];
    EXPECT_TRUE(*decoded == expected) << label << ": " << first_difference(expected, *decoded);
  }
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

TEST(EncodingDetectorTest, DetectorAnswersBecomeStandardEncodings) {
  const std::pair<std::string, std::string> cases[] = {
      {"UTF-8", "UTF-8"},
      {"ASCII", "windows-1252"},
      {"ISO-8859-1", "windows-1252"},
      {"ISO-8859-9", "windows-1254"},
      {"TIS-620", "windows-874"},
      {"ISO-8859-11", "windows-874"},
      {"UHC", "EUC-KR"},
      {"EUC-KR", "EUC-KR"},
      {"SHIFT_JIS", "Shift_JIS"},
      {"BIG5", "Big5"},
      {"MAC-CYRILLIC", "x-mac-cyrillic"},
      {"windows-1251", "windows-1251"},
      // No counterpart in the standard (or only the replacement encoding).
      {"EUC-TW", "windows-1252"},
      {"VISCII", "windows-1252"},
      {"IBM852", "windows-1252"},
      {"HZ-GB-2312", "windows-1252"},
      {"ISO-2022-KR", "windows-1252"},
      {"UTF-32", "windows-1252"},
      {"", "windows-1252"},
  };
  for (const auto& [answer, expected] : cases) {
    EXPECT_EQ(standard_encoding_for_detector_answer(answer, "abc"), expected) << answer;
  }
  EXPECT_EQ(standard_encoding_for_detector_answer("GB18030", "\xC4\xE3\xBA\xC3"), "GBK");
  EXPECT_EQ(standard_encoding_for_detector_answer("GB18030", "\x81\x30\x81\x30"), "gb18030");
  EXPECT_EQ(standard_encoding_for_detector_answer("GB18030", "\xA2\xE3"), "gb18030");
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
namespace {

TEST(LegacyCodecTest, MalformedBytesAreInvalidAndUnmappableTextUnrepresentable) {
  const std::pair<std::string, std::string> malformed[] = {
      {"GBK", "a\x81"},          {"gb18030", "\xFF"},      {"gb18030", "\x81\x30\x81"},
      {"Shift_JIS", "\x81\x20"}, {"Shift_JIS", "\xA0"},    {"Big5", "\xA1"},
      {"EUC-KR", "\xB0"},        {"EUC-JP", "\xA4"},       {"ISO-2022-JP", "\x1B(Q"},
      {"ISO-2022-JP", "\xA4"},   {"windows-1253", "\xAA"}, {"windows-874", "\xDB"},
  };
  for (const auto& [name, bytes] : malformed) {
    auto decoded = decode_legacy_text(name, bytes);
    ASSERT_FALSE(decoded.ok()) << name << " " << to_hex(bytes);
    EXPECT_EQ(decoded.error(), "text_encoding_invalid") << name << " " << to_hex(bytes);
  }
  // Characters outside the encoding, including ones ICU would silently drop
  // (default ignorables such as the soft hyphen and the zero-width joiner).
  const std::pair<std::string, std::string> unmappable[] = {
      {"Shift_JIS", "\xC2\xAD"},       {"EUC-JP", "\xE2\x80\x8D"},     {"Big5", "\xF0\x9F\x98\x80"},
      {"EUC-KR", "\xE0\xB8\x81"},      {"GBK", "\xE2\x80\x8D"},        {"KOI8-R", "\xC3\xA9"},
      {"ISO-2022-JP", "\xEA\xB0\x80"}, {"x-user-defined", "\xC3\xA9"},
  };
  for (const auto& [name, text] : unmappable) {
    auto encoded = encode_legacy_text(name, text);
    ASSERT_FALSE(encoded.ok()) << name << " " << to_hex(text);
    EXPECT_EQ(encoded.error(), "text_encoding_unrepresentable") << name << " " << to_hex(text);
  }
}

}  // namespace
}  // namespace vorlane
