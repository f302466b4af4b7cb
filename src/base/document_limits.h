// How large a document the editor takes.
//
// The page holds a document as one JavaScript string and receives it inside
// one JSON reply, where each NUL or other control character becomes six
// characters ("\u0000"). A file larger than this is refused before a byte
// of it is read, so no reply can outgrow what a JavaScript string holds
// (2^31 - 1 characters): 6 x 256 MiB stays below it with room to spare.
// The shell's bridge limit (src/shell/logic/bridge_limits.h) derives from
// this number.
#pragma once

#include <cstdint>

namespace vorlane {

inline constexpr std::uint64_t kMaxDocumentBytes = std::uint64_t{256} << 20;

// The longest a document's text may be once escaped for its JSON reply.
// Twice the byte limit takes any text file at that limit (a line break is
// two characters escaped, other text one or less); a file full of NULs or
// other control characters, six each, is refused before its reply is
// built: at 256 MiB that reply took minutes and gigabytes only to fail.
inline constexpr std::uint64_t kMaxDocumentReplyBytes = 2 * kMaxDocumentBytes;

}  // namespace vorlane
