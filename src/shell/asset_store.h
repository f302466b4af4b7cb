// The embedded page's files, looked up by path and decompressed on first
// use.
#pragma once

#include <glib.h>

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/result.h"
#include "shell/embedded_assets.h"

namespace vorlane::shell {

class AssetStore {
 public:
  // Indexes `count` assets starting at `assets`.
  AssetStore(const EmbeddedAsset* assets, std::size_t count);
  ~AssetStore();
  AssetStore(const AssetStore&) = delete;
  AssetStore& operator=(const AssetStore&) = delete;

  // Whether a file with this path (relative to dist/, no leading "/") is
  // embedded.
  bool contains(std::string_view path) const;

  // The decompressed bytes of `path` (a new reference the caller unrefs),
  // or an error for an unknown path or a blob that fails to decompress.
  // Results are kept, so a page reload or a second window costs no second
  // decompression. Safe from any thread.
  Result<GBytes*> open(std::string_view path);

 private:
  std::unordered_map<std::string_view, const EmbeddedAsset*> index_;
  std::mutex mutex_;
  std::unordered_map<const EmbeddedAsset*, GBytes*> cache_;
};

}  // namespace vorlane::shell
