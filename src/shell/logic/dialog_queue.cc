#include "shell/logic/dialog_queue.h"

#include <fstream>
#include <vector>

#include "base/error_text.h"

namespace vorlane::shell {
namespace {

struct AnswerLine {
  std::size_t number;  // 1-based line number in the file
  std::string text;
};

// The non-blank lines of the queue file, in order.
std::vector<AnswerLine> answer_lines(const std::string& path) {
  std::vector<AnswerLine> lines;
  std::ifstream in(path);
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    lines.push_back(AnswerLine{number, line});
  }
  return lines;
}

}  // namespace

Result<Json> DialogQueue::next(std::string_view kind, const Json& options) {
  {
    Json entry = Json::object();
    entry["kind"] = std::string(kind);
    entry["options"] = options;
    std::ofstream log(path_ + ".log", std::ios::app);
    log << entry.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
  }

  const auto lines = answer_lines(path_);
  if (consumed_ >= lines.size()) return make_error("dialog queue is empty");
  const AnswerLine& answer = lines[consumed_++];
  try {
    return Json::parse(answer.text);
  } catch (const Json::exception& e) {
    return make_error("dialog queue line " + std::to_string(answer.number) +
                      " is not JSON: " + json_reader_error_text(e));
  }
}

}  // namespace vorlane::shell
