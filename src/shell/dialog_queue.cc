#include "shell/dialog_queue.h"

#include <fstream>
#include <vector>

namespace vorlane::shell {
namespace {

std::vector<std::string> answer_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    lines.push_back(line);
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
  const std::size_t index = consumed_++;
  try {
    return Json::parse(lines[index]);
  } catch (const Json::exception& e) {
    return make_error("dialog queue line " + std::to_string(index + 1) +
                      " is not JSON: " + e.what());
  }
}

}  // namespace vorlane::shell
