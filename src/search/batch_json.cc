#include "search/batch_json.h"

namespace vorlane::search {
namespace {

// Appends `text` (UTF-8) as a JSON string.
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

}  // namespace

std::string encode_file_matches(const std::string& path, const std::vector<SearchMatch>& matches,
                                bool with_lines) {
  std::string out = "{\"path\":";
  append_json_string(out, path);
  out += ",\"matches\":[";
  for (std::size_t i = 0; i < matches.size(); ++i) {
    const auto& match = matches[i];
    if (i > 0) out.push_back(',');
    out.push_back('[');
    out += std::to_string(match.line);
    out.push_back(',');
    out += std::to_string(match.match_start);
    out.push_back(',');
    out += std::to_string(match.match_end);
    // A match in the name keeps its line text (the name) in either form:
    // the page could not tell it from a match on the text's first line.
    if (with_lines || (i == 0 && match.line == 1 && match.line_text == searched_name(path))) {
      out.push_back(',');
      append_json_string(out, match.line_text);
    }
    out.push_back(']');
  }
  out += "]}";
  return out;
}

std::string encode_batch(const std::vector<FileMatches>& files) {
  std::size_t size = 16;
  for (const auto& file : files) size += file.encoded.size() + 1;
  std::string text;
  text.reserve(size);
  text += "{\"files\":[";
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (i > 0) text.push_back(',');
    text += files[i].encoded;
  }
  text += "]}";
  return text;
}

}  // namespace vorlane::search
