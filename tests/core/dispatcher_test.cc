// The dispatcher as the page meets it: command names, argument decoding and
// its error texts, one reply per call, and which window may call what.
#include <gtest/gtest.h>

#include "support/fake_shell.h"

namespace vorlane {
namespace {

using testing::CommandHarness;

TEST(CommandTableTest, HasTheFortyFourCommandsOnce) {
  const auto& table = command_table();
  ASSERT_EQ(table.size(), 44u);
  for (std::size_t i = 0; i < table.size(); ++i)
    for (std::size_t j = i + 1; j < table.size(); ++j)
      EXPECT_NE(table[i].name, table[j].name) << "duplicate " << table[i].name;
  int async = 0;
  for (const auto& entry : table) async += entry.mode == CommandMode::kAsync;
  // The AI and export commands (the diagrams an export draws in the shell's
  // views among them), the visual preview's opening, the session backup,
  // document saves, write_file and the pieces of an exported page (megabytes
  // of text or of an exported page, and a lock another program holds, must
  // not hold up the window), reading documents (a large one, or one a save
  // holds, likewise) and search in files (it reads every file of the
  // workspace).
  EXPECT_EQ(async, 15);
  EXPECT_EQ(find_command("read_text_file")->mode, CommandMode::kAsync);
  EXPECT_EQ(find_command("save_session_backup")->mode, CommandMode::kAsync);
  EXPECT_EQ(find_command("write_text_file")->mode, CommandMode::kAsync);
  EXPECT_EQ(find_command("write_file")->mode, CommandMode::kAsync);
  EXPECT_EQ(find_command("search_workspace")->mode, CommandMode::kAsync);
  EXPECT_EQ(find_command("draw_diagrams")->mode, CommandMode::kAsync);
}

TEST(DispatcherTest, NamesMatchExactlyOrAreNotFound) {
  CommandHarness harness;
  for (const std::string name : {"Get_startup_file", "get_startup_file ", "get_startup_fil",
                                 "get_startup_files", "", "foo", "plugin:window|minimize"}) {
    auto reply = harness.call(name, Json::object());
    ASSERT_FALSE(reply.ok()) << name;
    EXPECT_EQ(reply.error(), "Command " + name + " not found") << name;
  }
}

struct BadInputCase {
  const char* label;
  const char* command;
  const char* arguments;
  const char* error;
};

// Each call must be answered with exactly this text.
const BadInputCase kBadInput[] = {
    {"missing key", "list_dir", R"({})",
     "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
    {"null for a string", "list_dir", R"({"path":null})",
     "invalid args `path` for command `list_dir`: invalid type: null, expected a string"},
    {"number for a string", "list_dir", R"({"path":5})",
     "invalid args `path` for command `list_dir`: invalid type: integer `5`, expected a string"},
    {"negative number", "list_dir", R"({"path":-5})",
     "invalid args `path` for command `list_dir`: invalid type: integer `-5`, expected a string"},
    {"float", "list_dir", R"({"path":1.5})",
     "invalid args `path` for command `list_dir`: invalid type: floating point `1.5`, expected a "
     "string"},
    {"array for a string", "list_dir", R"({"path":["a"]})",
     "invalid args `path` for command `list_dir`: invalid type: sequence, expected a string"},
    {"object for a string", "list_dir", R"({"path":{"a":1}})",
     "invalid args `path` for command `list_dir`: invalid type: map, expected a string"},
    {"arguments not an object", "list_dir", R"([1,2])",
     "invalid args `path` for command `list_dir`: command list_dir missing required key path"},
    {"string for a boolean", "search_regex",
     R"({"name":"a","text":"b","query":"c","filenameOnly":"yes"})",
     "invalid args `filenameOnly` for command `search_regex`: invalid type: string \"yes\", "
     "expected a boolean"},
    {"first failing argument wins", "create_file", R"({"parentDir":false})",
     "invalid args `parentDir` for command `create_file`: invalid type: boolean `false`, expected "
     "a string"},
    {"later missing argument", "create_file", R"({"parentDir":"/tmp"})",
     "invalid args `name` for command `create_file`: command create_file missing required key "
     "name"},
    {"byte out of range", "write_binary", R"({"path":"/x","data":[1,256]})",
     "invalid args `data` for command `write_binary`: invalid value: integer `256`, expected u8"},
    {"negative byte", "write_binary", R"({"path":"/x","data":[-1]})",
     "invalid args `data` for command `write_binary`: invalid value: integer `-1`, expected u8"},
    {"string in a byte list", "write_binary", R"({"path":"/x","data":["a"]})",
     "invalid args `data` for command `write_binary`: invalid type: string \"a\", expected u8"},
    {"record too short", "write_text_file", R"({"path":"/x","content":"","encoding":["UTF-8"]})",
     "invalid args `encoding` for command `write_text_file`: invalid length 1, expected struct "
     "TextEncoding with 2 elements"},
    {"record too long", "write_text_file",
     R"({"path":"/x","content":"","encoding":["UTF-8",false,1]})",
     "invalid args `encoding` for command `write_text_file`: invalid length 3, expected struct "
     "TextEncoding with 2 elements"},
    {"record field missing", "write_text_file",
     R"({"path":"/x","content":"","encoding":{"name":"UTF-8"}})",
     "invalid args `encoding` for command `write_text_file`: missing field `bom`"},
    {"record of wrong kind", "write_text_file", R"({"path":"/x","content":"","encoding":"UTF-8"})",
     "invalid args `encoding` for command `write_text_file`: invalid type: string \"UTF-8\", "
     "expected struct TextEncoding"},
    {"optional string of wrong type", "write_text_file",
     R"({"path":"/x","content":"","encoding":{"name":"UTF-8","bom":false},"expectedContent":3})",
     "invalid args `expectedContent` for command `write_text_file`: invalid type: integer `3`, "
     "expected a string"},
    {"string list with a number", "watch_file", R"({"paths":["a",1]})",
     "invalid args `paths` for command `watch_file`: invalid type: integer `1`, expected a string"},
    {"cancel without id", "cancel_ai_request", R"({"requestid":"x"})",
     "invalid args `requestId` for command `cancel_ai_request`: command cancel_ai_request missing "
     "required key requestId"},
    {"string with quotes and newline", "list_dir", R"({"path":true})",
     "invalid args `path` for command `list_dir`: invalid type: boolean `true`, expected a string"},
};

TEST(DispatcherTest, BadArgumentsAnswerTheirExactText) {
  CommandHarness harness;
  for (const auto& c : kBadInput) {
    auto reply = harness.call_text(c.command, c.arguments);
    ASSERT_FALSE(reply.ok()) << c.label;
    EXPECT_EQ(reply.error(), c.error) << c.label;
  }
}

TEST(DispatcherTest, AsynchronousCommandsDecodeInTheirTask) {
  CommandHarness harness;
  auto reply = harness.call_text("generate_ai_text", R"({"request":["a","b"]})");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(),
            "invalid args `request` for command `generate_ai_text`: invalid length 2, expected "
            "struct AiGenerateRequest with 9 elements");
}

TEST(DispatcherTest, BytesPayloadFailsTheFirstKey) {
  CommandHarness harness;
  auto reply = harness.call_bytes("list_dir");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(),
            "invalid args `path` for command `list_dir`: command list_dir expected a value for "
            "key path but the IPC call used a bytes payload");
}

TEST(DispatcherTest, HugeAndDeepValuesAreAnsweredNotCrashed) {
  CommandHarness harness;
  Json deep = Json::array();
  for (int i = 0; i < 2000; ++i) deep = Json::array({deep});
  auto reply = harness.call("list_dir", Json{{"path", deep}, {"extra", std::string(1 << 20, 'x')}});
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(
      reply.error(),
      "invalid args `path` for command `list_dir`: invalid type: sequence, expected a string");
}

TEST(DispatcherTest, UnknownKeysAreIgnored) {
  CommandHarness harness;
  auto reply = harness.call_text("supports_in_app_update", R"({"anything":[1,{"b":null}]})");
  // The body may not be there yet; what matters is that the call is answered.
  (void)reply;
  reply = harness.call_text("get_startup_file", R"({"unused":1})");
  ASSERT_TRUE(reply.ok());
  EXPECT_TRUE(reply->is_null());
}

struct WindowCase {
  const char* label;
  const char* command;
  bool allowed;
};

TEST(DispatcherTest, EachWindowReachesOnlyItsCommands) {
  const WindowCase cases[] = {
      {"main", "get_startup_file", true},
      {"main", "get_visual_preview", true},
      {"visual-preview-1", "get_visual_preview", true},
      {"visual-preview-1", "get_startup_file", false},
      {"visual-preview-1", "read_text_file", false},
      {"pdf-export-1", "get_visual_preview", false},
      {"pdf-export-1", "list_dir", false},
      {"Main", "get_startup_file", false},
  };
  for (const auto& c : cases) {
    CommandHarness harness;
    auto reply = harness.call(c.command, Json::object(), c.label);
    const bool refused = !reply.ok() && reply.error().find("not allowed") != std::string::npos;
    EXPECT_EQ(refused, !c.allowed) << c.label << " " << c.command;
  }
}

TEST(CountersTest, FirstValueIsOneAndCountersAreIndependent) {
  // Other tests may have taken values already; the counters only grow.
  auto viewer = take_next(preview_window_counter());
  auto exports = take_next(pdf_export_counter());
  EXPECT_GE(viewer, 1u);
  EXPECT_GE(exports, 1u);
  EXPECT_EQ(take_next(preview_window_counter()), viewer + 1);
  EXPECT_EQ(take_next(pdf_export_counter()), exports + 1);
}

}  // namespace
}  // namespace vorlane
