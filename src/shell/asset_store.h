// The embedded page's files, looked up by path and decompressed on use.
#pragma once

#include <glib.h>

#include <chrono>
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
  // How long decompressed files are kept after the last one was asked for.
  static constexpr std::chrono::seconds kKeepDecoded{10};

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
  // Results are kept while the page is loading, so the page's second request
  // for a chunk it preloaded, a reload or a second window opened meanwhile
  // costs no second decompression; once no file has been asked for
  // `kKeepDecoded` (on the default main loop) they are dropped, since the
  // web process holds what it loaded and the copies here would only sit in
  // the window's process for its whole life (3 MB with a document open).
  // Safe from any thread.
  Result<GBytes*> open(std::string_view path);

  // Drops the kept results now; bytes a caller still holds stay valid.
  void release_decoded();

 private:
  static gboolean release_when_idle(gpointer store);

  std::unordered_map<std::string_view, const EmbeddedAsset*> index_;
  std::mutex mutex_;
  std::unordered_map<const EmbeddedAsset*, GBytes*> cache_;
  std::chrono::steady_clock::time_point last_open_;
  guint release_timer_ = 0;
};

}  // namespace vorlane::shell
