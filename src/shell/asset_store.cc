#include "shell/asset_store.h"

#include <brotli/decode.h>

#include <cstring>

namespace vorlane::shell {

AssetStore::AssetStore(const EmbeddedAsset* assets, std::size_t count) {
  index_.reserve(count);
  for (std::size_t i = 0; i < count; ++i) index_.emplace(assets[i].path, &assets[i]);
}

AssetStore::~AssetStore() {
  if (release_timer_ != 0) g_source_remove(release_timer_);
  for (auto& [asset, bytes] : cache_) g_bytes_unref(bytes);
}

void AssetStore::release_decoded() {
  std::lock_guard lock(mutex_);
  for (auto& [asset, bytes] : cache_) g_bytes_unref(bytes);
  cache_.clear();
}

gboolean AssetStore::release_when_idle(gpointer data) {
  auto* store = static_cast<AssetStore*>(data);
  {
    std::lock_guard lock(store->mutex_);
    // A file asked for since the timer started keeps the rest another while.
    if (std::chrono::steady_clock::now() - store->last_open_ < kKeepDecoded)
      return G_SOURCE_CONTINUE;
    store->release_timer_ = 0;
  }
  store->release_decoded();
  return G_SOURCE_REMOVE;
}

bool AssetStore::contains(std::string_view path) const { return index_.count(path) != 0; }

Result<GBytes*> AssetStore::open(std::string_view path) {
  auto it = index_.find(path);
  if (it == index_.end()) return make_error("no embedded file " + std::string(path));
  const EmbeddedAsset* asset = it->second;

  {
    std::lock_guard lock(mutex_);
    last_open_ = std::chrono::steady_clock::now();
    if (release_timer_ == 0)
      release_timer_ = g_timeout_add_seconds(static_cast<guint>(kKeepDecoded.count()),
                                             &AssetStore::release_when_idle, this);
    if (auto cached = cache_.find(asset); cached != cache_.end())
      return g_bytes_ref(cached->second);
  }

  // The index records the size before compression, so one call into the
  // decoder fills an exactly sized buffer.
  std::size_t decoded_size = asset->original_size;
  auto* buffer = static_cast<std::uint8_t*>(g_malloc(decoded_size == 0 ? 1 : decoded_size));
  if (BrotliDecoderDecompress(asset->size, asset->data, &decoded_size, buffer) !=
          BROTLI_DECODER_RESULT_SUCCESS ||
      decoded_size != asset->original_size) {
    g_free(buffer);
    return make_error("embedded file " + std::string(path) + " is corrupt");
  }
  GBytes* bytes = g_bytes_new_take(buffer, decoded_size);

  std::lock_guard lock(mutex_);
  auto [slot, inserted] = cache_.emplace(asset, bytes);
  if (!inserted) {
    // Another thread decoded it meanwhile; keep the first copy.
    g_bytes_unref(bytes);
    bytes = slot->second;
  }
  return g_bytes_ref(bytes);
}

}  // namespace vorlane::shell
