// How the program's allocator gives memory back, set once at start.
#pragma once

#include <cstddef>

namespace vorlane {

// Blocks of at least this many bytes get pages of their own from the
// system and return them when freed.
inline constexpr std::size_t kOwnPagesBlockBytes = 128 * 1024;

// Makes every block of `kOwnPagesBlockBytes` or more come from its own
// pages, returned to the system when freed. The C library otherwise raises
// that bound to the largest block freed so far (up to 32 MiB), after which
// a document's text, its JSON reply and their copies are carved from a
// thread's heap and stay there once freed: opening a 5 MB document kept
// about 45 MB. Call before any thread starts; false when the library
// refuses the setting (the program runs on, only keeping more).
bool return_large_blocks_to_system();

}  // namespace vorlane
