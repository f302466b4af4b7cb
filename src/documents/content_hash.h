// The hash a save journal keeps of the text it is about to write, so that
// start-up can tell whether a document holds exactly that text: BLAKE2b
// with a 32-byte digest, as lower-case hexadecimal.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// The hash of `bytes`.
std::string content_hash(std::string_view bytes);

// The hash of the first `length` bytes of `fd` from its start, read with
// pread (the offset is left alone). A file shorter than `length` or a read
// failure is an error (the operating system's text, or "file shorter than
// expected").
Result<std::string> content_hash_of_file(int fd, std::uint64_t length);

}  // namespace vorlane
