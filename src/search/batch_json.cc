#include "search/batch_json.h"

#include "base/json_text.h"

namespace vorlane::search {

std::string encode_file_matches(const std::string& path, const std::vector<SearchMatch>& matches) {
  std::string out = "{\"path\":";
  append_json_string(out, path);
  out += ",\"matches\":[";
  out.reserve(out.size() + matches.size() * 12 + 2);
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const auto& match = matches[i];
    if (i > 0) out.push_back(',');
    out += std::to_string(match.line);
    out.push_back(',');
    out += std::to_string(match.match_start);
    out.push_back(',');
    out += std::to_string(match.match_end);
  }
  out.push_back(']');
  return out;
}

std::string encode_batch(const std::vector<FileMatches>& files) {
  std::size_t size = 16;
  for (const auto& file : files) {
    size += file.encoded.size() + 16;
    for (std::size_t i = 0; i < file.line_count; ++i) size += file.matches[i].line_text.size() + 3;
  }
  std::string text;
  text.reserve(size);
  text += "{\"files\":[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileMatches& file = files[i];
    if (i > 0) text.push_back(',');
    text += file.encoded;
    text += ",\"lines\":[";
    for (std::size_t m = 0; m < file.line_count; ++m) {
      if (m > 0) text.push_back(',');
      append_json_string(text, file.matches[m].line_text);
    }
    text += "]}";
  }
  text += "]}";
  return text;
}

}  // namespace vorlane::search
