// Converting a document between its bytes on disk and the text the page
// edits, and naming the encoding found, so that a document is saved in the
// encoding and with the byte-order mark it was read with.
//
// Pure functions over whole buffers; no file is touched. The two failure
// strings are replied to the page unchanged.
#pragma once

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"

namespace vorlane {

inline constexpr std::string_view kTextEncodingInvalid = "text_encoding_invalid";
inline constexpr std::string_view kTextEncodingUnrepresentable = "text_encoding_unrepresentable";

// The encoding of a document: a canonical Encoding Standard name and
// whether the file starts with a byte-order mark.
struct TextEncoding {
  std::string name;
  bool bom = false;

  bool operator==(const TextEncoding&) const = default;
};

// {"name": ..., "bom": ...} in that order.
Json text_encoding_json(const TextEncoding& encoding);

struct DecodedText {
  std::string text;  // UTF-8
  TextEncoding encoding;
};

// Decodes a whole file, first rule that applies:
//  1. EF BB BF: the rest must be UTF-8 → {"UTF-8", bom}; otherwise
//     "text_encoding_invalid" (no detection is tried).
//  2. FF FE / 3. FE FF: the rest is UTF-16LE / UTF-16BE → bom true.
//  4. All of it is valid UTF-8 (the empty file is) → {"UTF-8", no bom}.
//  5. Otherwise the detector names a legacy encoding; any malformed
//     sequence in it gives "text_encoding_invalid".
// Takes the buffer by value so that a UTF-8 file's bytes become its text
// without a copy.
Result<DecodedText> decode_text_bytes(std::string bytes);

// UTF-16 bytes (after the mark) to text. An odd byte count or an unpaired
// surrogate gives "text_encoding_invalid".
Result<std::string> decode_utf16_text(std::string_view bytes, bool little_endian);

// The bytes that saving `text` (UTF-8) in `encoding` writes:
//  - "utf-8"/"utf8", "utf-16le"/"utf16le", "utf-16be"/"utf16be" (ASCII case
//    ignored, nothing trimmed): that form, with its mark when `bom` is set;
//  - any other Encoding Standard label: the text in that encoding's output
//    encoding (UTF-8 for the UTF-16 labels and "replacement"), never with a
//    mark;
//  - anything else: "text_encoding_invalid".
// A character the encoding cannot represent gives
// "text_encoding_unrepresentable".
// Takes the text by value: UTF-8 output without a mark is the text itself.
Result<std::string> encode_text_for_save(std::string text, const TextEncoding& encoding);

// Whether encode_text_for_save gives a valid text back as it is, the same
// string (UTF-8 without a mark, and the labels whose output is UTF-8): such
// a text needs only check_text_for_save, and work on the bytes to be saved
// can begin before that check.
bool saved_as_its_own_bytes(const TextEncoding& encoding);

// The check encode_text_for_save makes first: "text_encoding_invalid" for a
// text that is not UTF-8.
Status check_text_for_save(std::string_view text);

}  // namespace vorlane
