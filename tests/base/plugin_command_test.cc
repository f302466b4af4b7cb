// The names of platform commands, which both the shell's lookup and the
// capability lists split the same way.
#include "base/plugin_command.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(PluginCommandTest, SplitsNamespaceAndCommand) {
  struct Case {
    const char* name;
    bool valid;
    const char* ns;
    const char* command;
  };
  const Case cases[] = {
      {"plugin:window|minimize", true, "window", "minimize"},
      {"plugin:clipboard-manager|write_text", true, "clipboard-manager", "write_text"},
      {"plugin:a|b|c", true, "a", "b|c"},
      {"plugin:window", false, "", ""},
      {"plugin:|close", false, "", ""},
      {"plugin:window|", false, "", ""},
      {"Plugin:window|close", false, "", ""},
      {"read_file", false, "", ""},
      {"", false, "", ""},
  };
  for (const auto& c : cases) {
    const auto split = split_plugin_command(c.name);
    ASSERT_EQ(split.has_value(), c.valid) << c.name;
    if (!split) continue;
    EXPECT_EQ(split->ns, c.ns) << c.name;
    EXPECT_EQ(split->command, c.command) << c.name;
  }
}

}  // namespace
}  // namespace vorlane
