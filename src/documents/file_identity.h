// The identity of a file on disk, kept by the page for each open document so
// that a document renamed by another program can be found again.
//
// "unix:" + device + ":" + high 32 bits of the inode number + ":" + low 32
// bits, each in lower-case hexadecimal without leading zeros. Two paths with
// equal identities name the same file; a rename keeps it, replacing the
// file by a new one changes it.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>

namespace vorlane {

// The identity of the file behind `info` (from fstat).
std::string file_identity_from_stat(const struct stat& info);

// The identity of the open file `fd`; std::nullopt when fstat fails.
std::optional<std::string> file_identity_of(int fd);

}  // namespace vorlane
