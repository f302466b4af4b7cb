// Guessing the legacy encoding of bytes that are not UTF-8.
//
// uchardet looks at the whole buffer; its answer is turned into an encoding
// of the Encoding Standard through one table. An answer without a
// counterpart in the standard (EUC-TW, VISCII, IBM852, no answer at all,
// ...) becomes windows-1252, which decodes every byte, so such a file still
// opens and saves back unchanged.
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// The Encoding Standard name of the encoding uchardet finds for `bytes`.
std::string detect_encoding(std::string_view bytes);

// The standard encoding for one uchardet answer (compared without regard
// to ASCII case). uchardet's GB18030 becomes "gb18030" when `bytes` need
// it to be written back unchanged (a four-byte sequence, or A2 E3, which
// GBK would write as 0x80) and "GBK" otherwise.
std::string standard_encoding_for_detector_answer(std::string_view answer, std::string_view bytes);

}  // namespace vorlane
