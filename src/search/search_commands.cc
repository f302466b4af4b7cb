// The search command: decodes the page's four arguments and answers the
// matches as records {line, lineText, matchStart, matchEnd}.
#include "core/command_bodies.h"
#include "search/regex_search.h"

namespace vorlane::commands {

Reply search_regex(CommandContext&, const Args& args) {
  const std::string name = args.string("name");
  const std::string text = args.string("text");
  const std::string query = args.string("query");
  const bool filename_only = args.boolean("filenameOnly");
  auto matches = search::search_regex_body(name, text, query, filename_only);
  if (!matches) return std::move(matches).take_error();
  Json reply = Json::array();
  for (auto& match : *matches) {
    reply.push_back(Json{{"line", match.line},
                         {"lineText", std::move(match.line_text)},
                         {"matchStart", match.match_start},
                         {"matchEnd", match.match_end}});
  }
  return reply;
}

}  // namespace vorlane::commands
