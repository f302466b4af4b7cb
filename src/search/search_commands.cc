// The search commands: search_regex over one document the page holds, and
// search in files, which lists, reads and matches the workspace's files in
// the back end and streams the matches to the page.
#include "core/command_bodies.h"
#include "search/batch_json.h"
#include "search/regex_search.h"
#include "search/search_registry.h"
#include "search/workspace_search.h"

namespace vorlane::commands {
namespace {

Json match_json(search::SearchMatch& match) {
  return Json{{"line", match.line},
              {"lineText", std::move(match.line_text)},
              {"matchStart", match.match_start},
              {"matchEnd", match.match_end}};
}

}  // namespace

Reply search_regex(CommandContext&, const Args& args) {
  const std::string name = args.string("name");
  const std::string text = args.string("text");
  const std::string query = args.string("query");
  const bool filename_only = args.boolean("filenameOnly");
  auto matches = search::search_regex_body(name, text, query, filename_only);
  if (!matches) return std::move(matches).take_error();
  Json reply = Json::array();
  for (auto& match : *matches) reply.push_back(match_json(match));
  return reply;
}

// Each batch reaches `onMatches` as one JSON text (search/batch_json.h);
// the reply, after the last batch, is {"fileCount"}.
Reply search_workspace(CommandContext& context, const Args& args) {
  search::WorkspaceSearchRequest request;
  request.roots = args.string_list("roots");
  request.recent = args.string_list("recent");
  request.query = args.string("query");
  request.filename_only = args.boolean("filenameOnly");
  request.use_regex = args.boolean("useRegex");
  const std::string search_id = args.string("searchId");
  const Channel channel = args.channel("onMatches");

  ShellHost& shell = context.shell;
  search::WorkspaceSearchOutput output;
  output.encode = search::encode_file_matches;
  // The page shows 100 matches a page: the first ten pages come with their
  // lines, the dialog reads those of later pages when it shows them.
  output.lines_for_first = 1000;
  output.send = [&shell, &channel](std::vector<search::FileMatches> batch) {
    shell.send_channel(channel, Json(search::encode_batch(batch)));
  };
  const auto cancelled = search::register_search(search_id);
  auto file_count = search::run_workspace_search(request, context.runtime, *cancelled, output);
  search::unregister_search(search_id, cancelled);
  if (!file_count) return std::move(file_count).take_error();
  return Json{{"fileCount", *file_count}};
}

Reply cancel_workspace_search(CommandContext&, const Args& args) {
  search::cancel_search(args.string("searchId"));
  return Json(nullptr);
}

}  // namespace vorlane::commands
