// The texts the page read from or wrote to documents, by a version name the
// page gave them, as their content hash.
//
// A save checks that the document still holds the text the page last knew
// of it. For a large document, sending that text back with every save costs
// the page a second copy of megabytes; instead the page names the version
// it got from a read or a save, and the save compares hashes. The table is
// the process's and small: a version it no longer holds answers
// "text_version_unknown", and the page sends the text itself.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace vorlane {

// Reads keep the version of a text from this many bytes on: shorter texts
// cost less to send again than to hash, and a folder's search reading
// every small file would push the open documents' versions out.
inline constexpr std::size_t kVersionedTextBytes = std::size_t{1} << 20;

// How many versions are kept; the oldest goes first.
inline constexpr std::size_t kKeptTextVersions = 256;

// Notes that `version` names the text whose content_hash() is `hash`.
// Any thread.
void remember_text_version(const std::string& version, std::string hash);

// The hash of the text `version` names, if it is still kept. Any thread.
std::optional<std::string> text_version_hash(const std::string& version);

}  // namespace vorlane
