// Splitting and comparing paths by their components, as the file commands
// and the watchers need it, without touching the file system.
#include "base/path_parts.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(PathPartsTest, NameAndParentOfAPath) {
  struct Case {
    const char* path;
    std::optional<std::string> name;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {"/d/notes.md", "notes.md", "/d"},       {"/d/e/", "e", "/d"},
      {"/notes.md", "notes.md", "/"},          {"notes.md", "notes.md", ""},
      {"./notes.md", "notes.md", "."},         {"/d/./notes.md", "notes.md", "/d"},
      {"/d//e//notes.md", "notes.md", "/d/e"}, {"/d/..", std::nullopt, "/d"},
      {"/", std::nullopt, std::nullopt},       {"", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
    EXPECT_EQ(path_parent(c.path), c.parent) << c.path;
  }
}

TEST(PathPartsTest, ComparesPathsByTheirComponents) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"/d/a.md", "/d/a.md", true},   {"/d//a.md", "/d/a.md", true},
      {"/d/./a.md", "/d/a.md", true}, {"/d/a.md/", "/d/a.md", true},
      {"/D/a.md", "/d/a.md", false},  {"/d/a.md", "d/a.md", false},
      {"/d\\a.md", "/d/a.md", false}, {"/d/../d/a.md", "/d/a.md", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(same_path_components(c.a, c.b), c.same) << c.a << " vs " << c.b;
}

TEST(PathPartsTest, JoinAddsOneSeparator) {
  EXPECT_EQ(join_path("/d", "a.md"), "/d/a.md");
  EXPECT_EQ(join_path("/d/", "a.md"), "/d/a.md");
  EXPECT_EQ(join_path("/", "a.md"), "/a.md");
  EXPECT_EQ(join_path("", "a.md"), "a.md");
}

}  // namespace
}  // namespace vorlane
