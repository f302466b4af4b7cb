// The hash a save journal keeps of the text it is about to write, so that
// start-up can tell whether a document holds exactly that text: BLAKE2b
// with a 32-byte digest, as lower-case hexadecimal.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vorlane {

// The hash of `bytes`.
std::string content_hash(std::string_view bytes);

// content_hash() of `bytes`, made a megabyte at a time: std::nullopt as
// soon as `stop` is seen set (a save that ends early need not wait for the
// hash of a long text it will not write).
std::optional<std::string> content_hash_unless_stopped(std::string_view bytes,
                                                       const std::atomic<bool>& stop);

// The hash of the first `length` bytes of `fd` from its start, read with
// pread (the offset is left alone). A file shorter than `length` or a read
// failure is an error (the operating system's text, or "file shorter than
// expected").
Result<std::string> content_hash_of_file(int fd, std::uint64_t length);

// The pieces a journal hashes one by one. A save rewrites its document from
// the start in writes the kernel stops only between pages, so a killed save
// leaves the new text written up to a multiple of this (or whole): start-up
// checks each piece of a document against these hashes to tell such a mix
// from a document someone else has changed since.
inline constexpr std::size_t kHashedPieceBytes = 4096;
inline constexpr std::size_t kPieceHashBytes = 8;

// The hash of one piece: SipHash-2-4 under a fixed key, kPieceHashBytes raw
// bytes (a short hash: it tells texts apart, it does not guard secrets).
std::string piece_hash(std::string_view piece);

// piece_hash() of every kHashedPieceBytes piece of `bytes` in order (the
// last one shorter when the length is no multiple), concatenated.
std::string piece_hashes(std::string_view bytes);

// piece_hashes() of `bytes`, or std::nullopt as soon as `stop` is seen set
// (looked at every megabyte).
std::optional<std::string> piece_hashes_unless_stopped(std::string_view bytes,
                                                       const std::atomic<bool>& stop);

}  // namespace vorlane
