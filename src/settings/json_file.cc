#include "settings/json_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "base/document_limits.h"
#include "base/error_text.h"
#include "base/file_io.h"
#include "base/os_error.h"
#include "base/path_parts.h"
#include "base/regular_file.h"
#include "base/unique_fd.h"
#include "base/utf8.h"
#include "core/json_depth.h"

namespace vorlane::settings {
namespace {

// Builds the value like the reader's own builder, but stops at the first
// object or array nested deeper than kMaxNesting.
class NestingLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json> {
 public:
  using Base = nlohmann::detail::json_sax_dom_parser<Json>;
  explicit NestingLimitedBuilder(Json& root) : Base(root, true) {}

  bool start_object(std::size_t size) { return enter() && Base::start_object(size); }
  bool end_object() {
    --depth_;
    return Base::end_object();
  }
  bool start_array(std::size_t size) { return enter() && Base::start_array(size); }
  bool end_array() {
    --depth_;
    return Base::end_array();
  }
  bool too_deep() const { return too_deep_; }

 private:
  bool enter() {
    if (++depth_ > kMaxNesting) too_deep_ = true;
    return !too_deep_;
  }
  int depth_ = 0;
  bool too_deep_ = false;
};

std::string position_text(std::string_view bytes, std::size_t offset) {
  std::size_t line = 1, line_start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (bytes[i] == '\n') {
      ++line;
      line_start = i + 1;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(offset - line_start + 1);
}

// Where the nesting first goes past the limit; called only after the reader
// stopped there.
std::size_t too_deep_offset(std::string_view bytes) {
  std::size_t offset = bytes.size();
  json_nesting_depth(bytes, kMaxNesting, &offset);
  return offset;
}

// The reader's message without its "[json.exception.parse_error.N] " tag
// and with the text it quotes cut, as text even when it quotes bytes that
// are not UTF-8.
std::string reader_message(const std::exception& error) {
  return lossy_utf8(json_reader_error_text(error));
}

nlohmann::json sorted_copy(const Json& value) {
  if (value.is_object()) {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, member] : value.items()) object[key] = sorted_copy(member);
    return object;
  }
  if (value.is_array()) {
    nlohmann::json array = nlohmann::json::array();
    for (const auto& element : value) array.push_back(sorted_copy(element));
    return array;
  }
  switch (value.type()) {
    case Json::value_t::null:
      return nullptr;
    case Json::value_t::boolean:
      return value.get<bool>();
    case Json::value_t::string:
      return value.get_ref<const std::string&>();
    case Json::value_t::number_integer:
      return value.get<std::int64_t>();
    case Json::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case Json::value_t::number_float:
      return value.get<double>();
    default:
      return nullptr;  // discarded and binary values never come from the page
  }
}

}  // namespace

Result<Json> parse_json_text(std::string_view bytes) {
  // The reader would skip a byte-order mark; the file format has none.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
    return make_error(
        "parse error at line 1, column 1: syntax error while parsing value - "
        "unexpected byte-order mark");
  Json value;
  NestingLimitedBuilder builder(value);
  try {
    if (!Json::sax_parse(bytes, &builder) && builder.too_deep())
      return make_error("parse error at " + position_text(bytes, too_deep_offset(bytes)) +
                        ": nesting deeper than " + std::to_string(kMaxNesting) + " levels");
  } catch (const nlohmann::json::exception& error) {
    return make_error(reader_message(error));
  }
  return value;
}

Result<std::string> sorted_json_text(const Json& value, bool pretty) {
  try {
    return sorted_copy(value).dump(pretty ? 2 : -1);
  } catch (const nlohmann::json::exception& error) {
    return make_error(reader_message(error));
  }
}

Result<std::string> settings_file_path(const AppPaths& paths) {
  if (paths.config_dir.empty()) return make_error("the configuration folder is unknown");
  return join_path(paths.config_dir, "settings.json");
}

Result<std::string> session_file_path(const AppPaths& paths) {
  if (paths.config_dir.empty()) return make_error("the configuration folder is unknown");
  return join_path(paths.config_dir, "session-v1.json");
}

Result<std::optional<std::string>> read_existing_file(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::optional<std::string>();
  // A settings or session file is never larger than a document; a device or
  // FIFO put in its place must not hold the start-up.
  RegularFileRules rules;
  rules.max_bytes = kMaxDocumentBytes;
  Result<RegularFile> file = open_regular_file(path, rules);
  if (!file) return std::move(file).take_error();
  Result<std::string> bytes = read_to_end(file->fd.get(), kMaxDocumentBytes);
  if (!bytes) return std::move(bytes).take_error();
  return std::optional<std::string>(std::move(*bytes));
}

}  // namespace vorlane::settings
