// Decoders and encoders of the Encoding Standard's legacy encodings (every
// encoding but UTF-8, UTF-16LE, UTF-16BE and "replacement"), on top of ICU.
//
// Each standard encoding is served by the ICU converter closest to it; where
// that converter's mapping differs from the standard's index, a small table
// of corrections puts the standard's mapping back (single-byte encodings
// take only their upper half from ICU and keep ASCII as it is). Where ICU
// knows more byte sequences than the standard (private-use and vendor
// extensions of the CJK encodings) those are still accepted and map back to
// the same bytes, so such files open and save unchanged.
#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// True when `name` (a canonical name) is an encoding this module converts.
bool is_legacy_encoding(std::string_view name);

// Decodes `bytes` in the encoding `name` into UTF-8 text, without
// byte-order-mark sniffing. Any malformed or unmapped sequence gives
// "text_encoding_invalid".
Result<std::string> decode_legacy_text(std::string_view name, std::string_view bytes);

// Encodes UTF-8 `text` in the encoding `name`. A character the encoding
// cannot represent gives "text_encoding_unrepresentable"; text that is not
// valid UTF-8 gives "text_encoding_invalid".
Result<std::string> encode_legacy_text(std::string_view name, std::string_view text);

}  // namespace vorlane
