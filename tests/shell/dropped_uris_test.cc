// Which dropped URIs reach the page as paths.
#include "shell/logic/dropped_uris.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vorlane::shell {
namespace {

TEST(DroppedUris, KeepsLocalFilesInOrderAndSkipsTheRest) {
  const std::vector<std::string> uris = {
      "file:///home/a/notes%20one.md",
      "https://example.com/x.md",
      "file://localhost/home/a/b.md",
      "file://server/share/c.md",
      "not a uri",
      "file:///home/a/%E4%B8%AD.md",
  };
  EXPECT_EQ(local_paths_from_uris(uris),
            (std::vector<std::string>{"/home/a/notes one.md", "/home/a/b.md", "/home/a/中.md"}));
}

TEST(DroppedUris, NothingForNothing) { EXPECT_TRUE(local_paths_from_uris({}).empty()); }

}  // namespace
}  // namespace vorlane::shell
