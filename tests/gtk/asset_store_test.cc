// The embedded page's store: files decompressed on use, the same bytes
// again from the kept results or after they were dropped, and bytes a
// caller holds surviving the drop.
#include "shell/asset_store.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vorlane::shell {
namespace {

std::string text_of(GBytes* bytes) {
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  return std::string(data, size);
}

TEST(AssetStore, FilesStayTheSameAcrossDroppedResults) {
  AssetStore store(kEmbeddedAssets, kEmbeddedAssetCount);
  auto first = store.open("index.html");
  ASSERT_TRUE(first.ok()) << first.error();
  const std::string page = text_of(*first);
  EXPECT_NE(page.find("<div id=\"root\">"), std::string::npos);

  auto kept = store.open("index.html");
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(text_of(*kept), page);
  g_bytes_unref(*kept);

  // The first caller still reads its bytes after the store let go of them.
  store.release_decoded();
  EXPECT_EQ(text_of(*first), page);
  auto again = store.open("index.html");
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(text_of(*again), page);
  g_bytes_unref(*again);
  g_bytes_unref(*first);
}

TEST(AssetStore, UnknownFilesAreErrors) {
  AssetStore store(kEmbeddedAssets, kEmbeddedAssetCount);
  for (std::string_view path : {"", "missing.js", "/index.html", "assets"}) {
    EXPECT_FALSE(store.contains(path)) << path;
    EXPECT_FALSE(store.open(path).ok()) << path;
  }
}

}  // namespace
}  // namespace vorlane::shell
