// Whether this installation can update itself: the executable must be the
// user's own regular file in a folder the user may write. A packaged
// install (a system folder, a read-only mount, another owner) is left to
// its package manager.
#pragma once

#include <string>

namespace vorlane::update {

// True when `executable` is a regular file owned by the effective user and
// its folder is writable and searchable by that user on a file system
// mounted read-write. False for an empty path and for anything that
// cannot be examined.
bool can_update_in_place(const std::string& executable);

}  // namespace vorlane::update

namespace vorlane::update {

// The folder holding `path` ("." for a bare name).
std::string folder_of(const std::string& path);

}  // namespace vorlane::update
