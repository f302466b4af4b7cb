// search_workspace and cancel_workspace_search through the dispatcher on
// real temporary folders: which files are searched and in what order, the
// plain and regular-expression rules per file, encodings, files that cannot
// be read (gone, special, too large), link loops, the per-document bounds,
// the batches and cancellation.
#include "search/workspace_search.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "search/plain_search.h"
#include "search/regex_search.h"
#include "support/fake_shell.h"

namespace vorlane {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;

void write_bytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

struct SearchOutcome {
  Reply reply;
  // Every match of every batch as "path-below-root:line:start-end:lineText".
  std::vector<std::string> matches;
  std::size_t batches = 0;
};

class WorkspaceSearchTest : public ::testing::Test {
 protected:
  fs::path root() const { return harness_.temp().path() / "w"; }

  void put(const std::string& relative, const std::string& bytes) {
    write_bytes(root() / relative, bytes);
  }

  SearchOutcome search(const std::string& query, bool regex = false, bool names = false,
                       std::vector<std::string> recent = {}, const std::string& id = "s") {
    harness_.shell().clear();
    SearchOutcome outcome{
        harness_.call("search_workspace", Json{{"roots", Json::array({root().string()})},
                                               {"recent", recent},
                                               {"query", query},
                                               {"filenameOnly", names},
                                               {"useRegex", regex},
                                               {"searchId", id},
                                               {"onMatches", "__CHANNEL__:7"}}),
        {},
        0};
    const std::string prefix = root().string() + "/";
    for (const auto& sent : harness_.shell().channel_messages()) {
      EXPECT_EQ(sent.channel.id, 7u);
      ++outcome.batches;
      // One JSON text per batch; per file three numbers a match, and the
      // line texts of its first matches.
      const Json batch = Json::parse(sent.message.get<std::string>());
      for (const auto& file : batch["files"]) {
        std::string path = file["path"];
        if (path.starts_with(prefix)) path = path.substr(prefix.size());
        const auto& numbers = file["matches"];
        const auto& lines = file["lines"];
        EXPECT_FALSE(numbers.empty()) << path;
        EXPECT_EQ(numbers.size() % 3, 0u) << path;
        EXPECT_LE(lines.size() * 3, numbers.size()) << path;
        for (std::size_t i = 0; i + 2 < numbers.size(); i += 3) {
          const std::size_t index = i / 3;
          outcome.matches.push_back(
              path + ":" + std::to_string(numbers[i].get<int>()) + ":" +
              std::to_string(numbers[i + 1].get<int>()) + "-" +
              std::to_string(numbers[i + 2].get<int>()) +
              (index < lines.size() ? ":" + lines[index].get<std::string>() : std::string()));
        }
      }
    }
    return outcome;
  }

  CommandHarness harness_;
};

TEST_F(WorkspaceSearchTest, SearchesTheWorkspacesMarkdownFilesBreadthFirst) {
  put("b.md", "needle\n");
  put("a.markdown", "a needle\n");
  put("C.MD", "NEEDLE\n");
  put("plain.txt", "needle\n");
  put(".hidden.md", "needle\n");  // a hidden file is searched, a hidden folder is not
  put(".git/x.md", "needle\n");
  put("sub/d.md", "needle needle\n");
  put("sub/deeper/e.md", "needle\n");
  put("Another/f.md", "needle\n");
  const fs::path outside = harness_.temp().path() / "elsewhere" / "r.md";
  write_bytes(outside, "needle\n");

  auto found = search("needle", false, false, {outside.string(), (root() / "b.md").string()});
  ASSERT_TRUE(found.reply.ok()) << found.reply.error();
  // Folders before files in each folder, then by lower-cased name; the
  // recent file once, after the roots.
  EXPECT_EQ(found.matches,
            (std::vector<std::string>{
                ".hidden.md:1:0-6:needle", "a.markdown:1:2-8:a needle", "b.md:1:0-6:needle",
                "C.MD:1:0-6:NEEDLE", "Another/f.md:1:0-6:needle", "sub/d.md:1:0-6:needle needle",
                "sub/d.md:1:7-13:needle needle", "sub/deeper/e.md:1:0-6:needle",
                outside.string() + ":1:0-6:needle"}));
  EXPECT_EQ(*found.reply, (Json{{"fileCount", 8}}));
}

TEST_F(WorkspaceSearchTest, PlainSearchIgnoresCaseCharacterByCharacter) {
  struct Case {
    const char* label;
    std::string name;
    std::string text;
    std::string query;
    bool names;
    std::vector<std::string> expected;  // "line:start-end"
  };
  const std::string dotted_i = "\xC4\xB0";  // İ, "i" and a combining dot in lower case
  const std::string smile = "\xF0\x9F\x98\x80";
  const Case cases[] = {
      {"the name first, then non-overlapping line matches",
       "aa-notes.md",
       "aaa\nxAa",
       "aa",
       false,
       {"1:0-2", "1:0-2", "2:1-3"}},
      {"names only", "aa-notes.md", "aa", "AA", true, {"1:0-2"}},
      {"offsets stay on the original line when a lower case grows",
       "x.md",
       dotted_i + dotted_i + " word",
       "WORD",
       false,
       {"1:3-7"}},
      {"a match inside a grown lower case covers the character",
       "x.md",
       "x" + dotted_i + "y",
       "i",
       false,
       {"1:1-2"}},
      {"Greek capital sigma is small sigma",
       "x.md",
       "\xCE\xA3\xCE\xA3",
       "\xCF\x83",
       false,
       {"1:0-1", "1:1-2"}},
      {"Chinese text",
       "x.md",
       "\xE4\xB8\xAD\xE6\x96\x87 \xE6\x96\x87",
       "\xE6\x96\x87",
       false,
       {"1:1-2", "1:3-4"}},
      {"astral characters count two units", "x.md", smile + "Ab", "ab", false, {"1:2-4"}},
      {"a carriage return stays in its line", "x.md", "a\r\nba", "a", false, {"1:0-1", "2:1-2"}},
      {"matches never cross a line feed", "x.md", "ab\ncd", "b\nc", false, {}},
      {"only A to Z change among the ASCII bytes, eight at a time or not",
       "x.md",
       "xx@[`{ ABCDEFGHIJKLMNOPQRSTUVWXYZ @[`{",
       "abcdefghijklmnopqrstuvwxyz",
       false,
       {"1:7-33"}},
      {"bytes next to the letters stay as they are",
       "x.md",
       "xx@[`{ ABCDEFGHIJKLMNOPQRSTUVWXYZ @[`{",
       "@[`{",
       false,
       {"1:2-6", "1:34-38"}},
      {"ASCII runs between other characters",
       "x.md",
       "\xC3\x84"
       "BCDEFGHIJKLMNOP\xC3\x84q",
       "\xC3\xA4"
       "bcdefghijklmnop\xC3\xA4Q",
       false,
       {"1:0-18"}},
      {"far-apart lines keep their numbers",
       "x.md",
       "k\n\n\nzz k\n",
       "K",
       false,
       {"1:0-1", "4:3-4"}},
  };
  for (const auto& c : cases) {
    fs::remove_all(root());
    put(c.name, c.text);
    auto found = search(c.query, false, c.names);
    ASSERT_TRUE(found.reply.ok()) << c.label;
    std::vector<std::string> spans;
    for (const auto& m : found.matches) {
      const auto first = m.find(':') + 1;
      spans.push_back(m.substr(first, m.find(':', m.find(':', first) + 1) - first));
    }
    EXPECT_EQ(spans, c.expected) << c.label;
  }
}

TEST_F(WorkspaceSearchTest, RegularExpressionsFollowTheSearchRegexRules) {
  put("log.md", "foo\nFoo\n");
  put("x.md", "a1 a22\n");
  put("y \"quoted\".md", "say \"a55\"\t\\ \x01\n");
  auto found = search("o[og]", true);
  ASSERT_TRUE(found.reply.ok());
  EXPECT_EQ(found.matches, (std::vector<std::string>{"log.md:1:1-3:log.md", "log.md:1:1-3:foo",
                                                     "log.md:2:1-3:Foo"}));
  found = search("^a\\d+$|a\\d{2}", true);
  ASSERT_TRUE(found.reply.ok());
  // Quotes, backslashes and control characters reach the page as they are.
  EXPECT_EQ(found.matches, (std::vector<std::string>{
                               "x.md:1:3-6:a1 a22", "y \"quoted\".md:1:5-8:say \"a55\"\t\\ \x01"}));
  found = search("(?<=a)b", true);
  ASSERT_FALSE(found.reply.ok());
  EXPECT_EQ(found.reply.error(), "invalid_regex");
  EXPECT_EQ(found.batches, 0u);
}

TEST_F(WorkspaceSearchTest, ReadsEachDocumentInItsEncoding) {
  // "中文 needle" as UTF-16LE with its mark, as UTF-16BE, and as GBK.
  put("le.md", std::string("\xFF\xFE\x2D\x4E\x87\x65 \0n\0", 10));
  put("be.md", std::string("\xFE\xFF\x4E\x2D\x65\x87\0 \0n", 10));
  put("gbk.md", "\xD6\xD0\xCE\xC4 n\n\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4 n\n");
  put("bad.md", "\xEF\xBB\xBF\xFF n");  // invalid after a UTF-8 mark: left out
  auto found = search("\xE6\x96\x87 n");
  ASSERT_TRUE(found.reply.ok());
  EXPECT_EQ(found.matches,
            (std::vector<std::string>{
                "be.md:1:1-4:\xE4\xB8\xAD\xE6\x96\x87 n", "gbk.md:1:1-4:\xE4\xB8\xAD\xE6\x96\x87 n",
                "gbk.md:2:3-6:\xE4\xB8\xAD\xE6\x96\x87\xE4\xB8\xAD\xE6\x96\x87 n",
                "le.md:1:1-4:\xE4\xB8\xAD\xE6\x96\x87 n"}));
  EXPECT_EQ(*found.reply, (Json{{"fileCount", 4}}));
}

TEST_F(WorkspaceSearchTest, FilesThatCannotBeReadAreLeftOutAndTheWalkEnds) {
  put("a.md", "needle\n");
  put("z.md", "needle\n");
  // Gone between listing and reading: a link to nothing is listed as a
  // file and fails as a vanished one does.
  fs::create_symlink(root() / "vanished.md", root() / "gone.md");
  // A FIFO would hold a reader forever; a folder named like a document is
  // walked, not read.
  ASSERT_EQ(::mkfifo((root() / "pipe.md").c_str(), 0600), 0);
  fs::create_directories(root() / "folder.md");
  put("folder.md/in.md", "needle\n");
  // Links to folders are not followed, so a loop cannot trap the walk.
  fs::create_directory_symlink(root(), root() / "loop");
  fs::create_directory_symlink(root() / "folder.md", root() / "again");
  // Past the largest document: refused without being read.
  {
    const int fd = ::open((root() / "huge.md").c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, (off_t{256} << 20) + 1), 0);
    ::close(fd);
  }

  auto found = search("needle");
  ASSERT_TRUE(found.reply.ok()) << found.reply.error();
  EXPECT_EQ(found.matches, (std::vector<std::string>{"a.md:1:0-6:needle", "z.md:1:0-6:needle",
                                                     "folder.md/in.md:1:0-6:needle"}));
  // a, gone, huge, pipe, z and in: counted, whether readable or not.
  EXPECT_EQ(*found.reply, (Json{{"fileCount", 6}}));
}

TEST_F(WorkspaceSearchTest, EachDocumentAnswersWithinTheSameBounds) {
  std::string many;
  for (int i = 0; i < 20'000; ++i) many += "a\n";
  put("many.md", many);
  put("z-a-line.md", std::string(2u << 20, 'a'));
  for (const bool regex : {false, true}) {
    auto found = search("a", regex);
    ASSERT_TRUE(found.reply.ok());
    // The name's match first, then lines up to 10,000 matches; a 2 MiB line
    // is copied at most 16 MiB's worth (the name's match and 7 lines).
    std::size_t in_many = 0;
    std::size_t in_long = 0;
    for (const auto& m : found.matches) (m.starts_with("many.md") ? in_many : in_long) += 1;
    EXPECT_EQ(in_many, 10'000u) << regex;
    EXPECT_EQ(in_long, 8u) << regex;
    // Only the search's first thousand matches come with their lines: the
    // page reads the lines of later pages when it shows them.
    EXPECT_EQ(found.matches[999], "many.md:999:0-1:a");
    EXPECT_EQ(found.matches[1'000], "many.md:1000:0-1");
    // A match in the name keeps the name as its line.
    EXPECT_EQ(found.matches[10'000], "z-a-line.md:1:2-3:z-a-line.md");
    EXPECT_EQ(found.matches[10'001], "z-a-line.md:1:0-1");
  }
}

TEST_F(WorkspaceSearchTest, LinesGoWithTheSearchsFirstThousandMatchesAcrossFiles) {
  std::string lines;
  for (int i = 0; i < 600; ++i) lines += "x\n";
  put("a.md", lines);
  put("b.md", lines);
  put("c.md", "nothing here\n");
  put("x-d.md", "x\n");
  auto found = search("x");
  ASSERT_TRUE(found.reply.ok());
  ASSERT_EQ(found.matches.size(), 1'202u);
  // The thousandth match is inside b.md: its first 400 keep their lines,
  // the rest do not; c.md, without a match, is not sent; a later name's
  // match still keeps the name.
  EXPECT_EQ(found.matches[599], "a.md:600:0-1:x");
  EXPECT_EQ(found.matches[999], "b.md:400:0-1:x");
  EXPECT_EQ(found.matches[1'000], "b.md:401:0-1");
  EXPECT_EQ(found.matches[1'200], "x-d.md:1:0-1:x-d.md");
  EXPECT_EQ(found.matches[1'201], "x-d.md:1:0-1");
}

// A large first file may send the matches of its head before the rest of
// it has been searched; whether it does depends on timing, and either way
// the matches, their order and their lines are those of searching each
// document whole, in list order.
TEST_F(WorkspaceSearchTest, ALargeFirstFileAnswersAsIfSearchedWhole) {
  std::string large;
  for (int i = 0; large.size() < (640u << 10); ++i)
    large += (i % 3 == 0 ? "Needle " : "hay ") + std::to_string(i) + (i % 7 ? " x\n" : "\n");
  put("a-large.md", large);
  put("b.md", "needle\n");
  const std::vector<std::pair<std::string, std::string>> documents{{"a-large.md", large},
                                                                   {"b.md", "needle\n"}};
  struct Case {
    std::string query;
    bool regex;
  };
  for (const Case& c : std::vector<Case>{{"needle", false},
                                         {"NEEDLE 1", false},
                                         {"Needle \\d+$", true},
                                         {"^", true},  // an empty match on every line, to the bound
                                         {"x*", true}}) {
    std::vector<std::string> expected;
    for (const auto& [name, text] : documents) {
      std::vector<search::SearchMatch> matches =
          c.regex ? *search::search_regex_body(name, text, c.query, false)
                  : search::plain_search_body(name, text, c.query, false);
      for (std::size_t i = 0; i < matches.size(); ++i) {
        const auto& m = matches[i];
        // The first thousand matches keep their lines, a name's match its name.
        const bool text = expected.size() < 1'000 || (i == 0 && m.line == 1 && m.line_text == name);
        expected.push_back(name + ":" + std::to_string(m.line) + ":" +
                           std::to_string(m.match_start) + "-" + std::to_string(m.match_end) +
                           (text ? ":" + m.line_text : std::string()));
      }
    }
    auto found = search(c.query, c.regex);
    ASSERT_TRUE(found.reply.ok()) << c.query;
    EXPECT_EQ(found.matches, expected) << c.query;
  }
}

TEST_F(WorkspaceSearchTest, EmptyQueriesListNothing) {
  put("a.md", "x\n");
  auto found = search("");
  ASSERT_TRUE(found.reply.ok());
  EXPECT_EQ(*found.reply, (Json{{"fileCount", 0}}));
  EXPECT_EQ(found.batches, 0u);
}

TEST_F(WorkspaceSearchTest, ACancellationBeforeTheSearchStartsEndsIt) {
  put("a.md", "needle\n");
  ASSERT_TRUE(harness_.call("cancel_workspace_search", Json{{"searchId", "early"}}).ok());
  auto found = search("needle", false, false, {}, "early");
  ASSERT_FALSE(found.reply.ok());
  EXPECT_EQ(found.reply.error(), "search_cancelled");
  EXPECT_EQ(found.batches, 0u);
  // The id is used up: the next search under it runs.
  found = search("needle", false, false, {}, "early");
  ASSERT_TRUE(found.reply.ok());
  EXPECT_EQ(found.matches.size(), 1u);
}

// The job itself, with a sender that cancels: nothing is sent after the
// cancellation, and the job ends with "search_cancelled".
TEST(WorkspaceSearchJobTest, StopsSendingOnceCancelledAndSendsInListOrder) {
  testing::TempDir temp;
  for (int i = 0; i < 300; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "d%02d/f%03d.md", i % 30, i);
    write_bytes(temp.path() / name, "x needle\n");
  }
  Runtime runtime;
  search::WorkspaceSearchRequest request;
  request.roots = {temp.path().string()};
  request.query = "needle";

  // Uncancelled, with a batch for every file found: list order.
  std::vector<std::string> order;
  std::atomic<bool> cancelled{false};
  search::WorkspaceSearchOutput output;
  output.batch_interval = std::chrono::milliseconds(0);
  output.send = [&](std::vector<search::FileMatches> batch) {
    for (auto& file : batch) order.push_back(file.path);
  };
  auto count = search::run_workspace_search(request, runtime, cancelled, output);
  ASSERT_TRUE(count.ok());
  EXPECT_EQ(*count, 300u);
  std::vector<std::string> expected;
  for (int folder = 0; folder < 30; ++folder) {
    for (int i = folder; i < 300; i += 30) {
      char name[32];
      std::snprintf(name, sizeof name, "d%02d/f%03d.md", folder, i);
      expected.push_back((temp.path() / name).string());
    }
  }
  EXPECT_EQ(order, expected);

  // Cancelled by its first batch.
  std::size_t batches = 0;
  output.send = [&](std::vector<search::FileMatches>) {
    ++batches;
    cancelled.store(true);
  };
  count = search::run_workspace_search(request, runtime, cancelled, output);
  ASSERT_FALSE(count.ok());
  EXPECT_EQ(count.error(), "search_cancelled");
  EXPECT_EQ(batches, 1u);
}

}  // namespace
}  // namespace vorlane
