// UTF-8 validation, lossy decoding and the UTF-16 conversions: the one
// decoder every module uses for file names, documents and provider replies.
#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vorlane {
namespace {

const std::string r = "\xEF\xBF\xBD";  // U+FFFD

TEST(Utf8Test, ValidPrefixEndsBeforeTheFirstIllFormedSequence) {
  struct Case {
    std::string bytes;
    std::size_t valid;
  };
  const Case cases[] = {
      {"", 0},
      {"plain text", 10},
      {"\xF4\x8F\xBF\xBF", 4},      // U+10FFFF, the last code point
      {"\xEF\xBF\xBE", 3},          // a noncharacter is still valid
      {"abcdefgh\xFF", 8},          // right after an all-ASCII word
      {"abcdefghijklmno\x80", 15},  // a lone continuation byte
      {"abcdefghij\xC3", 10},       // truncated at the end
      {"\xC3\xA9\xC0\xAF", 2},      // overlong "/"
      {"\xE0\x9F\xBF", 0},          // overlong three-byte form
      {"\xF0\x8F\xBF\xBF", 0},      // overlong four-byte form
      {"x\xED\xA0\x80", 1},         // a surrogate
      {"\xF4\x90\x80\x80", 0},      // above U+10FFFF
      {"\xF5\x80\x80\x80", 0},      // a lead byte that never starts one
  };
  for (const auto& c : cases) {
    EXPECT_EQ(valid_utf8_prefix(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid == c.bytes.size()) << c.bytes;
  }
}

TEST(Utf8Test, LossyDecodingReplacesEachMaximalIllFormedSubpartOnce) {
  struct Case {
    std::string bytes;
    std::string text;
  };
  const Case cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"kept " + r, "kept " + r},  // a real U+FFFD stays one
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"a\xE2\x82"
       "b",
       "a" + r + "b"},              // truncated three-byte character
      {"\xED\xA0\x80", r + r + r},  // a surrogate is three errors
      {"\xF0\x9F\x98", r},          // truncated at the end
      {"\xC0\xAF", r + r},          // overlong form
      {"\xF0\x80\x80", r + r + r},  // F0 cannot be followed by 80
      {"\xF4\x90\x80\x80", r + r + r + r},
      // The Unicode Standard's example of maximal subparts (table 3-8).
      {"\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + r + r + r + "b" + r + "c" + r + r + "d"},
      {"12345678\xFF"
       "9",
       "12345678" + r + "9"},
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.bytes), c.text) << c.bytes;
}

TEST(Utf8Test, EveryScalarValueRoundTripsAndNoSurrogateIsValid) {
  std::string text;
  for (char32_t code_point = 0; code_point <= 0x10FFFF; ++code_point) {
    if (code_point >= 0xD800 && code_point <= 0xDFFF) continue;
    text.clear();
    append_utf8(text, code_point);
    const auto value = static_cast<std::uint32_t>(code_point);
    ASSERT_TRUE(is_valid_utf8(text)) << std::hex << value;
    std::size_t position = 0;
    ASSERT_EQ(static_cast<std::uint32_t>(next_code_point(text, position)), value);
    ASSERT_EQ(position, text.size()) << std::hex << value;
  }
  for (unsigned second = 0xA0; second <= 0xBF; ++second) {
    for (unsigned third = 0x80; third <= 0xBF; ++third) {
      const std::string surrogate{'\xED', static_cast<char>(second), static_cast<char>(third)};
      ASSERT_FALSE(is_valid_utf8(surrogate)) << std::hex << second << " " << third;
    }
  }
}

TEST(Utf8Test, Utf16ConversionsPairSurrogatesAndRefuseUnpairedOnes) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";  // a é 中 😀
  const std::u16string units = u"a\u00E9\u4E2D\U0001F600";
  EXPECT_EQ(utf8_to_utf16(text), units);
  EXPECT_EQ(utf16_to_utf8(units), text);
  EXPECT_EQ(utf16_to_utf8(u""), "");
  for (const std::u16string& unpaired :
       {std::u16string(1, u'\xD800'), std::u16string(1, u'\xDC00'),
        std::u16string{u'\xDC00', u'\xD800'}, std::u16string{u'a', u'\xD83D'}}) {
    EXPECT_EQ(utf16_to_utf8(unpaired), std::nullopt);
  }
}

}  // namespace
}  // namespace vorlane
