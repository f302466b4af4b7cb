#include "documents/legacy_codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/utf8.h"

namespace vorlane {
namespace {

constexpr std::string_view kInvalid = "text_encoding_invalid";
constexpr std::string_view kUnrepresentable = "text_encoding_unrepresentable";

// A byte sequence ICU rejects but the standard maps (one or two bytes).
struct DecodeAddition {
  std::uint8_t length;
  std::uint16_t bytes;  // big-endian packed: 0x80 or 0xA3C0
  char32_t first;
  char32_t second;  // 0: none
};

// An ICU result that the standard maps differently, keyed by ICU's code
// unit (all are in the Basic Multilingual Plane).
struct DecodeRemap {
  char16_t icu_unit;
  char32_t first;
  char32_t second;  // 0: none
};

// A code point whose bytes in the standard differ from ICU's (or that ICU
// cannot encode). length 0 means the standard cannot encode it either.
struct EncodeOverride {
  char32_t code_point;
  std::uint16_t bytes;  // big-endian packed
  std::uint8_t length;
};

// A byte of a single-byte encoding whose meaning differs from ICU's;
// code point 0 means the byte is undefined.
struct SingleByteOverride {
  std::uint8_t byte;
  char32_t code_point;
};

enum class CodecKind { kSingleByte, kIcu, kUserDefined };

struct CodecSpec {
  std::string_view name;
  CodecKind kind;
  // The ICU converter; for single-byte encodings the source of the upper
  // half, nullptr when `upper_half` gives it instead.
  const char* icu_converter;
  std::vector<DecodeAddition> decode_additions = {};
  std::vector<DecodeRemap> decode_remaps = {};
  std::vector<EncodeOverride> encode_overrides = {};
  std::vector<SingleByteOverride> single_byte_overrides = {};
  // Bytes 0x80 to 0xFF of a single-byte encoding ICU does not carry.
  const char16_t* upper_half = nullptr;
  // GBK: the gb18030 converter, but four-byte sequences are not encodable.
  bool two_bytes_at_most = false;
};

// ICU's data has no ISO-8859-16; these are the standard's index values for
// bytes 0x80 to 0xFF.
constexpr char16_t kIso8859_16[128] = {
    0x80,  0x81,   0x82,  0x83,  0x84,  0x85,  0x86,  0x87,  0x88,  0x89,  0x8A,   0x8B,   0x8C,
    0x8D,  0x8E,   0x8F,  0x90,  0x91,  0x92,  0x93,  0x94,  0x95,  0x96,  0x97,   0x98,   0x99,
    0x9A,  0x9B,   0x9C,  0x9D,  0x9E,  0x9F,  0xA0,  0x104, 0x105, 0x141, 0x20AC, 0x201E, 0x160,
    0xA7,  0x161,  0xA9,  0x218, 0xAB,  0x179, 0xAD,  0x17A, 0x17B, 0xB0,  0xB1,   0x10C,  0x142,
    0x17D, 0x201D, 0xB6,  0xB7,  0x17E, 0x10D, 0x219, 0xBB,  0x152, 0x153, 0x178,  0x17C,  0xC0,
    0xC1,  0xC2,   0x102, 0xC4,  0x106, 0xC6,  0xC7,  0xC8,  0xC9,  0xCA,  0xCB,   0xCC,   0xCD,
    0xCE,  0xCF,   0x110, 0x143, 0xD2,  0xD3,  0xD4,  0x150, 0xD6,  0x15A, 0x170,  0xD9,   0xDA,
    0xDB,  0xDC,   0x118, 0x21A, 0xDF,  0xE0,  0xE1,  0xE2,  0x103, 0xE4,  0x107,  0xE6,   0xE7,
    0xE8,  0xE9,   0xEA,  0xEB,  0xEC,  0xED,  0xEE,  0xEF,  0x111, 0x144, 0xF2,   0xF3,   0xF4,
    0x151, 0xF6,   0x15B, 0x171, 0xF9,  0xFA,  0xFB,  0xFC,  0x119, 0x21B, 0xFF,
};

// ICU's Big5-HKSCS converter against the standard's Big5 index.
const std::vector<DecodeAddition> kBig5DecodeAdditions = {
#include "documents/big5_decode_additions.inc"
};
const std::vector<DecodeRemap> kBig5DecodeRemaps = {
#include "documents/big5_decode_remaps.inc"
};
const std::vector<EncodeOverride> kBig5EncodeOverrides = {
#include "documents/big5_encode_overrides.inc"
};

std::vector<CodecSpec> make_codec_table() {
  using K = CodecKind;
  std::vector<CodecSpec> table = {
      {"IBM866", K::kSingleByte, "ibm-866_P100-1995"},
      {"ISO-8859-2", K::kSingleByte, "ISO-8859-2"},
      {"ISO-8859-3", K::kSingleByte, "ISO-8859-3"},
      {"ISO-8859-4", K::kSingleByte, "ISO-8859-4"},
      {"ISO-8859-5", K::kSingleByte, "ISO-8859-5"},
      {"ISO-8859-6", K::kSingleByte, "ISO-8859-6"},
      {"ISO-8859-7", K::kSingleByte, "ISO-8859-7"},
      {"ISO-8859-8", K::kSingleByte, "ISO-8859-8"},
      {"ISO-8859-8-I", K::kSingleByte, "ISO-8859-8"},
      {"ISO-8859-10", K::kSingleByte, "ISO-8859-10"},
      {"ISO-8859-13", K::kSingleByte, "ISO-8859-13"},
      {"ISO-8859-14", K::kSingleByte, "ISO-8859-14"},
      {"ISO-8859-15", K::kSingleByte, "ISO-8859-15"},
      {"ISO-8859-16", K::kSingleByte, nullptr},
      {"KOI8-R", K::kSingleByte, "KOI8-R"},
      {"KOI8-U", K::kSingleByte, "KOI8-U"},
      {"macintosh", K::kSingleByte, "macintosh"},
      {"windows-874", K::kSingleByte, "windows-874"},
      {"windows-1250", K::kSingleByte, "windows-1250"},
      {"windows-1251", K::kSingleByte, "windows-1251"},
      {"windows-1252", K::kSingleByte, "windows-1252"},
      {"windows-1253", K::kSingleByte, "windows-1253"},
      {"windows-1254", K::kSingleByte, "windows-1254"},
      {"windows-1255", K::kSingleByte, "windows-1255"},
      {"windows-1256", K::kSingleByte, "windows-1256"},
      {"windows-1257", K::kSingleByte, "windows-1257"},
      {"windows-1258", K::kSingleByte, "windows-1258"},
      {"x-mac-cyrillic", K::kSingleByte, "x-mac-cyrillic"},
      {"GBK", K::kIcu, "gb18030"},
      {"gb18030", K::kIcu, "gb18030"},
      {"Big5", K::kIcu, "ibm-1375_P100-2008"},
      {"EUC-JP", K::kIcu, "euc-jp-2007"},
      {"ISO-2022-JP", K::kIcu, "ISO_2022,locale=ja,version=0"},
      {"Shift_JIS", K::kIcu, "ibm-943_P15A-2003"},
      {"EUC-KR", K::kIcu, "windows-949-2000"},
      {"x-user-defined", K::kUserDefined, nullptr},
  };
  auto codec = [&](std::string_view name) -> CodecSpec& {
    return *std::find_if(table.begin(), table.end(), [&](const auto& s) { return s.name == name; });
  };

  // The standard's KOI8-U is the KOI8-RU variant; windows-874, -1253 and
  // -1255 differ from Microsoft's tables in a few bytes.
  codec("KOI8-U").single_byte_overrides = {{0xAE, 0x045E}, {0xBE, 0x040E}};
  codec("windows-874").single_byte_overrides = {{0xDB, 0}, {0xDC, 0}, {0xDD, 0}, {0xDE, 0},
                                                {0xFC, 0}, {0xFD, 0}, {0xFE, 0}, {0xFF, 0}};
  codec("windows-1253").single_byte_overrides = {{0xAA, 0}};
  codec("windows-1255").single_byte_overrides = {{0xCA, 0x05BA}};
  codec("ISO-8859-16").upper_half = kIso8859_16;

  // gb18030 (and so GBK) decodes a lone 0x80 as the euro sign and A3A0 as
  // the ideographic space; GBK writes the euro sign as 0x80.
  for (const char* name : {"GBK", "gb18030"}) {
    codec(name).decode_additions = {{1, 0x80, 0x20AC, 0}};
    codec(name).decode_remaps = {{0xE5E5, 0x3000, 0}};
  }
  codec("GBK").encode_overrides = {{0x20AC, 0x80, 1}};
  codec("GBK").two_bytes_at_most = true;

  // IBM's Shift_JIS swaps three control codes and lacks 0x80; the
  // standard's encoders map yen, overline and minus into the JIS sets.
  codec("Shift_JIS").decode_additions = {{1, 0x80, 0x80, 0}};
  codec("Shift_JIS").decode_remaps = {{0x1C, 0x1A, 0}, {0x7F, 0x1C, 0}, {0x1A, 0x7F, 0}};
  codec("Shift_JIS").encode_overrides = {{0x1A, 0x1A, 1},    {0x1C, 0x1C, 1}, {0x7F, 0x7F, 1},
                                         {0x80, 0x80, 1},    {0xA5, 0x5C, 1}, {0x203E, 0x7E, 1},
                                         {0x2212, 0x817C, 2}};
  codec("EUC-JP").encode_overrides = {{0xA5, 0x5C, 1}, {0x203E, 0x7E, 1}, {0x2212, 0xA1DD, 2}};

  codec("Big5").decode_additions = kBig5DecodeAdditions;
  codec("Big5").decode_remaps = kBig5DecodeRemaps;
  codec("Big5").encode_overrides = kBig5EncodeOverrides;

  for (auto& s : table) {
    std::sort(s.encode_overrides.begin(), s.encode_overrides.end(),
              [](const auto& a, const auto& b) { return a.code_point < b.code_point; });
  }
  return table;
}

const CodecSpec* find_codec(std::string_view name) {
  static const std::vector<CodecSpec> table = make_codec_table();
  for (const auto& codec : table) {
    if (codec.name == name) return &codec;
  }
  return nullptr;
}

struct ConverterCloser {
  void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter open_converter(const char* name) {
  UErrorCode status = U_ZERO_ERROR;
  Converter converter(ucnv_open(name, &status));
  if (U_FAILURE(status)) return nullptr;
  return converter;
}

// ---- single-byte encodings -------------------------------------------------

// The upper half of a single-byte encoding in both directions.
struct SingleByteTable {
  std::array<char32_t, 128> decode{};    // 0: undefined
  std::vector<std::uint8_t> encode_bmp;  // 65536 entries; 0: unmappable
};

SingleByteTable build_single_byte_table(const CodecSpec& codec) {
  SingleByteTable table;
  if (codec.upper_half != nullptr) {
    for (int i = 0; i < 128; ++i) table.decode[i] = codec.upper_half[i];
  } else if (Converter converter = open_converter(codec.icu_converter)) {
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr,
                        &status);
    for (int i = 0; i < 128; ++i) {
      const char byte = static_cast<char>(0x80 + i);
      UChar out[4];
      status = U_ZERO_ERROR;
      ucnv_reset(converter.get());
      const int32_t length = ucnv_toUChars(converter.get(), out, 4, &byte, 1, &status);
      if (U_SUCCESS(status) && length == 1) table.decode[i] = out[0];
    }
  }
  for (const auto& fix : codec.single_byte_overrides)
    table.decode[fix.byte - 0x80] = fix.code_point;
  table.encode_bmp.assign(0x10000, 0);
  // Later bytes never replace earlier ones: the first byte of a code point
  // is its encoding.
  for (int i = 127; i >= 0; --i) {
    if (table.decode[i] != 0 && table.decode[i] < 0x10000) {
      table.encode_bmp[table.decode[i]] = static_cast<std::uint8_t>(0x80 + i);
    }
  }
  return table;
}

const SingleByteTable& single_byte_table(const CodecSpec& codec) {
  static std::mutex mutex;
  static std::vector<std::pair<const CodecSpec*, std::unique_ptr<SingleByteTable>>> tables;
  std::lock_guard lock(mutex);
  for (const auto& [owner, table] : tables) {
    if (owner == &codec) return *table;
  }
  tables.emplace_back(&codec, std::make_unique<SingleByteTable>(build_single_byte_table(codec)));
  return *tables.back().second;
}

Result<std::string> decode_single_byte(const CodecSpec& codec, std::string_view bytes) {
  const SingleByteTable& table = single_byte_table(codec);
  std::string text;
  text.reserve(bytes.size() + bytes.size() / 2);
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char32_t code_point = table.decode[byte - 0x80];
    if (code_point == 0) return make_error(std::string(kInvalid));
    append_utf8(text, code_point);
  }
  return text;
}

Result<std::string> encode_single_byte(const CodecSpec& codec, std::string_view text) {
  const SingleByteTable& table = single_byte_table(codec);
  std::string bytes;
  bytes.reserve(text.size());
  std::size_t position = 0;
  while (position < text.size()) {
    const char32_t code_point = next_code_point(text, position);
    if (code_point < 0x80) {
      bytes += static_cast<char>(code_point);
    } else if (code_point < 0x10000 && table.encode_bmp[code_point] != 0) {
      bytes += static_cast<char>(table.encode_bmp[code_point]);
    } else {
      return make_error(std::string(kUnrepresentable));
    }
  }
  return bytes;
}

// ---- x-user-defined ---------------------------------------------------------

Result<std::string> decode_user_defined(std::string_view bytes) {
  std::string text;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    append_utf8(text, byte < 0x80 ? byte : 0xF780 + byte - 0x80);
  }
  return text;
}

Result<std::string> encode_user_defined(std::string_view text) {
  std::string bytes;
  std::size_t position = 0;
  while (position < text.size()) {
    const char32_t code_point = next_code_point(text, position);
    if (code_point < 0x80) {
      bytes += static_cast<char>(code_point);
    } else if (code_point >= 0xF780 && code_point <= 0xF7FF) {
      bytes += static_cast<char>(code_point - 0xF780 + 0x80);
    } else {
      return make_error(std::string(kUnrepresentable));
    }
  }
  return bytes;
}

// ---- ICU converters ---------------------------------------------------------

void append_code_point(std::u16string& units, char32_t code_point) {
  if (code_point < 0x10000) {
    units += static_cast<char16_t>(code_point);
  } else {
    units += static_cast<char16_t>(0xD800 + ((code_point - 0x10000) >> 10));
    units += static_cast<char16_t>(0xDC00 + ((code_point - 0x10000) & 0x3FF));
  }
}

// Called by ICU for every sequence it cannot map. A sequence the standard
// maps is written out; anything else keeps the error, which ends the
// conversion.
void to_unicode_callback(const void* context, UConverterToUnicodeArgs* args, const char* code_units,
                         int32_t length, UConverterCallbackReason reason, UErrorCode* error) {
  if (reason > UCNV_IRREGULAR || length < 1 || length > 2) return;
  const auto* codec = static_cast<const CodecSpec*>(context);
  std::uint16_t packed = static_cast<unsigned char>(code_units[0]);
  if (length == 2)
    packed = static_cast<std::uint16_t>((packed << 8) | static_cast<unsigned char>(code_units[1]));
  for (const auto& addition : codec->decode_additions) {
    if (addition.length == length && addition.bytes == packed) {
      std::u16string units;
      append_code_point(units, addition.first);
      if (addition.second != 0) append_code_point(units, addition.second);
      *error = U_ZERO_ERROR;
      ucnv_cbToUWriteUChars(args, units.data(), static_cast<int32_t>(units.size()), 0, error);
      return;
    }
  }
}

// Every unmappable character ends the conversion, including the default
// ignorable ones that ICU's own stop callback silently drops.
void from_unicode_callback(const void*, UConverterFromUnicodeArgs*, const UChar*, int32_t, UChar32,
                           UConverterCallbackReason, UErrorCode*) {}

// Puts the standard's characters in place of ICU's where they differ.
// Most texts hold none of them, so `remapped` is built (and true returned)
// only after a first scan has found one.
bool apply_decode_remaps(const CodecSpec& codec, std::u16string_view units,
                         std::u16string& remapped) {
  char16_t lowest = 0xFFFF, highest = 0;
  for (const auto& r : codec.decode_remaps) {
    lowest = std::min(lowest, r.icu_unit);
    highest = std::max(highest, r.icu_unit);
  }
  auto find_remap = [&](char16_t unit) -> const DecodeRemap* {
    if (unit < lowest || unit > highest) return nullptr;
    for (const auto& r : codec.decode_remaps) {
      if (r.icu_unit == unit) return &r;
    }
    return nullptr;
  };
  std::size_t first = 0;
  while (first < units.size() && find_remap(units[first]) == nullptr) ++first;
  if (first == units.size()) return false;
  remapped.assign(units.substr(0, first));
  remapped.reserve(units.size() + 16);
  for (std::size_t i = first; i < units.size(); ++i) {
    if (const DecodeRemap* remap = find_remap(units[i])) {
      append_code_point(remapped, remap->first);
      if (remap->second != 0) append_code_point(remapped, remap->second);
    } else {
      remapped += units[i];
    }
  }
  return true;
}

Result<std::string> decode_with_icu(const CodecSpec& codec, std::string_view bytes) {
  Converter converter = open_converter(codec.icu_converter);
  if (!converter) return make_error(std::string(kInvalid));
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setToUCallBack(converter.get(), to_unicode_callback, &codec, nullptr, nullptr, &status);

  // One code unit per byte is the most any of these encodings produces.
  // The buffer is left uninitialised: ICU writes what is used.
  std::size_t capacity = bytes.size() + 16;
  std::unique_ptr<char16_t[]> buffer(new char16_t[capacity]);
  char16_t* target = buffer.get();
  const char* source = bytes.data();
  const char* source_end = bytes.data() + bytes.size();
  for (;;) {
    status = U_ZERO_ERROR;
    ucnv_toUnicode(converter.get(), &target, buffer.get() + capacity, &source, source_end, nullptr,
                   true, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    const std::size_t written = static_cast<std::size_t>(target - buffer.get());
    std::unique_ptr<char16_t[]> larger(new char16_t[capacity * 2]);
    std::copy(buffer.get(), buffer.get() + written, larger.get());
    buffer = std::move(larger);
    capacity *= 2;
    target = buffer.get() + written;
  }
  if (U_FAILURE(status)) return make_error(std::string(kInvalid));
  std::u16string_view units(buffer.get(), static_cast<std::size_t>(target - buffer.get()));

  std::u16string remapped;
  if (!codec.decode_remaps.empty() && apply_decode_remaps(codec, units, remapped)) units = remapped;
  std::optional<std::string> text = utf16_to_utf8(units);
  if (!text) return make_error(std::string(kInvalid));
  return std::move(*text);
}

// Appends the ICU encoding of `units` (whole characters) to `bytes`; false
// when a character is unmappable.
bool encode_run_with_icu(UConverter* converter, std::u16string_view units, std::string& bytes) {
  if (units.empty()) return true;
  // Two bytes per code unit cover the double-byte encodings; longer output
  // (four-byte gb18030, escape sequences) grows the buffer.
  const std::size_t start = bytes.size();
  bytes.resize(start + units.size() * 2 + 16);
  char* target = bytes.data() + start;
  const UChar* source = units.data();
  const UChar* source_end = units.data() + units.size();
  UErrorCode status;
  for (;;) {
    status = U_ZERO_ERROR;
    ucnv_fromUnicode(converter, &target, bytes.data() + bytes.size(), &source, source_end, nullptr,
                     true, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR) break;
    const std::size_t written = static_cast<std::size_t>(target - bytes.data());
    bytes.resize(bytes.size() * 2);
    target = bytes.data() + written;
  }
  bytes.resize(static_cast<std::size_t>(target - bytes.data()));
  return U_SUCCESS(status);
}

// True when gb18030 `bytes` hold a four-byte sequence.
bool has_four_byte_sequence(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x81 || lead == 0xFF) {
      ++i;
    } else if (i + 1 < bytes.size() && bytes[i + 1] >= 0x30 && bytes[i + 1] <= 0x39) {
      return true;
    } else {
      i += 2;
    }
  }
  return false;
}

Result<std::string> encode_with_icu(const CodecSpec& codec, std::string_view text) {
  Converter converter = open_converter(codec.icu_converter);
  if (!converter) return make_error(std::string(kUnrepresentable));
  UErrorCode status = U_ZERO_ERROR;
  ucnv_setFromUCallBack(converter.get(), from_unicode_callback, nullptr, nullptr, nullptr, &status);
  const std::u16string units = utf8_to_utf16(text);
  std::string bytes;
  bytes.reserve(text.size() + 16);

  // Characters with a corrected encoding split the text into runs that ICU
  // converts as they are.
  const char32_t lowest_override =
      codec.encode_overrides.empty() ? 0x110000 : codec.encode_overrides.front().code_point;
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < units.size();) {
    char32_t code_point = units[i];
    std::size_t width = 1;
    if (code_point >= 0xD800 && code_point <= 0xDBFF && i + 1 < units.size()) {
      code_point = 0x10000 + ((code_point - 0xD800) << 10) + (units[i + 1] - 0xDC00);
      width = 2;
    }
    if (code_point >= lowest_override) {
      auto found =
          std::lower_bound(codec.encode_overrides.begin(), codec.encode_overrides.end(), code_point,
                           [](const EncodeOverride& o, char32_t cp) { return o.code_point < cp; });
      if (found != codec.encode_overrides.end() && found->code_point == code_point) {
        if (!encode_run_with_icu(converter.get(),
                                 std::u16string_view(units).substr(run_start, i - run_start),
                                 bytes) ||
            found->length == 0) {
          return make_error(std::string(kUnrepresentable));
        }
        if (found->length == 2) bytes += static_cast<char>(found->bytes >> 8);
        bytes += static_cast<char>(found->bytes & 0xFF);
        run_start = i + width;
      }
    }
    i += width;
  }
  if (!encode_run_with_icu(converter.get(), std::u16string_view(units).substr(run_start), bytes)) {
    return make_error(std::string(kUnrepresentable));
  }
  if (codec.two_bytes_at_most && has_four_byte_sequence(bytes)) {
    return make_error(std::string(kUnrepresentable));
  }
  return bytes;
}

}  // namespace

bool is_legacy_encoding(std::string_view name) { return find_codec(name) != nullptr; }

Result<std::string> decode_legacy_text(std::string_view name, std::string_view bytes) {
  const CodecSpec* codec = find_codec(name);
  if (codec == nullptr) return make_error(std::string(kInvalid));
  switch (codec->kind) {
    case CodecKind::kSingleByte:
      return decode_single_byte(*codec, bytes);
    case CodecKind::kUserDefined:
      return decode_user_defined(bytes);
    case CodecKind::kIcu:
      return decode_with_icu(*codec, bytes);
  }
  return make_error(std::string(kInvalid));
}

Result<std::string> encode_legacy_text(std::string_view name, std::string_view text) {
  const CodecSpec* codec = find_codec(name);
  if (codec == nullptr || !is_valid_utf8(text)) return make_error(std::string(kInvalid));
  switch (codec->kind) {
    case CodecKind::kSingleByte:
      return encode_single_byte(*codec, text);
    case CodecKind::kUserDefined:
      return encode_user_defined(text);
    case CodecKind::kIcu:
      return encode_with_icu(*codec, text);
  }
  return make_error(std::string(kInvalid));
}

}  // namespace vorlane
