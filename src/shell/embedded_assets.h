// The built page, compiled into the program by tools/embed_assets: one
// entry per file of dist/, each Brotli-compressed. The generated
// assets_index.cc defines the table.
#pragma once

#include <cstddef>

namespace vorlane::shell {

struct EmbeddedAsset {
  // Path relative to dist/, with "/" separators ("index.html",
  // "assets/index-abc123.js").
  const char* path;
  // The compressed bytes and their count.
  const unsigned char* data;
  std::size_t size;
  // Size of the file before compression.
  std::size_t original_size;
};

extern const EmbeddedAsset kEmbeddedAssets[];
extern const std::size_t kEmbeddedAssetCount;

}  // namespace vorlane::shell
