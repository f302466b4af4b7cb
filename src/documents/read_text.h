// Reading documents: the whole file, decoded, with the identity of the file
// it came from; and finding a document again after another program renamed
// it inside its folder.
#pragma once

#include <optional>
#include <string>

#include "base/result.h"
#include "documents/text_encoding.h"

namespace vorlane {

struct TextFileContent {
  DecodedText decoded;
  // std::nullopt when the file's identity could not be read.
  std::optional<std::string> file_identity;
};

// Opens `path` for reading, reads it whole, decodes it (decode_text_bytes)
// and takes the identity of the open file. Errors: "file_not_found" (the
// path does not exist), "not_a_regular_file" (a device, FIFO, socket, or a
// link to one: nothing is read), "file_too_large" (more than
// kMaxDocumentBytes, refused before reading; or a text longer than
// kMaxDocumentReplyBytes once escaped for the reply, refused before the
// reply is built), "text_encoding_invalid", or
// the operating system's text of a failed open or read (a folder fails with
// "Is a directory").
Result<TextFileContent> read_text_with_identity(const std::string& path);

// The current path of the file whose identity is `identity` and that used
// to be at `path`: std::nullopt when something exists at `path` (nothing
// was renamed), when `path` has no folder or the folder is gone, when no
// regular file of that folder (not its subfolders) carries the identity,
// and when two do (hard links: ambiguous). Folders, symbolic links and
// other non-regular entries are skipped, as is any entry that cannot be
// opened. Errors: the operating system's text when the existence test or
// listing the folder fails for another reason. Names that are not UTF-8
// come back with U+FFFD in their place.
Result<std::optional<std::string>> find_renamed_file(const std::string& path,
                                                     const std::string& identity);

}  // namespace vorlane
