// Long lists of like objects in a reply written as tables: which lists
// qualify, the marker left in their place, and the table text itself
// (the bridge's test reads the same sample back into objects).
#include "shell/logic/reply_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "shell/logic/bridge_texts.h"

namespace vorlane::shell {
namespace {

std::string table_marker(int index) {
  return std::string(kTextMarker) + "table-" + std::to_string(index);
}

TEST(ReplyTables, WritesEachColumnOfStringsAsWhatItSharesWithTheStringBefore) {
  // Shared starts are counted in UTF-16 code units, as the page slices: "é"
  // is one, "😀" two; "xé" and "xè" share only "x" (their last characters
  // share a first byte).
  Json value = {{"entries", Json::parse(R"([
      {"name": "été.md", "path": "/d/été.md", "is_dir": false, "size": 1},
      {"name": "été😀.md", "path": "/d/été😀.md", "is_dir": true, "size": null},
      {"name": "b\"q", "path": "/d/b\"q", "is_dir": false, "size": 2.5}])")},
                {"other", {1, 2}}};
  const std::string tables = take_tables_out(value, 2);
  EXPECT_EQ(value, Json({{"entries", table_marker(0)}, {"other", {1, 2}}}));
  EXPECT_EQ(tables, R"([[["name","path","is_dir","size"],3,[)"
                    R"({"shared":[0,3,0],"rest":["été.md","😀.md","b\"q"]},)"
                    R"({"shared":[0,6,3],"rest":["/d/été.md","😀.md","b\"q"]},)"
                    R"([false,true,false],[1,null,2.5]]]])");

  Json accents = Json::parse(R"([{"n": "xé"}, {"n": "xè"}, {"n": "\u0001"}])");
  EXPECT_EQ(take_tables_out(accents, 2),
            R"([[["n"],3,[{"shared":[0,1,0],"rest":["xé","è","\u0001"]}]]])");
}

TEST(ReplyTables, LeavesListsThatAreNotTablesAndLooksInsideThem) {
  const struct {
    const char* name;
    const char* value;
  } cases[] = {
      {"too few rows", R"([{"a": 1}])"},
      {"other member names", R"([{"a": 1}, {"b": 1}])"},
      {"other member order", R"([{"a": 1, "b": 2}, {"b": 2, "a": 1}])"},
      {"a member that is no scalar", R"([{"a": 1}, {"a": [1]}])"},
      {"no members", R"([{}, {}])"},
      {"not objects", R"([1, 2, 3])"},
      {"a prototype member", R"([{"__proto__": 1}, {"__proto__": 2}])"},
  };
  for (const auto& test : cases) {
    Json value = Json::parse(test.value);
    const Json before = value;
    EXPECT_EQ(take_tables_out(value, 2), "") << test.name;
    EXPECT_EQ(value, before) << test.name;
  }
  Json nested = Json::parse(R"([[{"a": 1}, {"a": 2}], {"list": [{"b": "x"}, {"b": "y"}]}])");
  EXPECT_EQ(take_tables_out(nested, 2),
            R"([[["a"],2,[[1,2]]],[["b"],2,[{"shared":[0,0],"rest":["x","y"]}]]])");
  EXPECT_EQ(nested, Json::array({table_marker(0), {{"list", table_marker(1)}}}));
}

TEST(ReplyTables, WritesBadUtf8AsReplacementCharacters) {
  Json value = Json::array({{{"n", std::string("a\xFF")}},
                            {{"n", std::string("a\xFF"
                                               "b")}}});
  EXPECT_EQ(take_tables_out(value, 2),
            "[[[\"n\"],2,[{\"shared\":[0,2],\"rest\":[\"a\xEF\xBF\xBD\",\"b\"]}]]]");
}

}  // namespace
}  // namespace vorlane::shell
