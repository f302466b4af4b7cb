#include "shell/logic/reply_tables.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json_text.h"
#include "base/utf8.h"
#include "shell/logic/bridge_texts.h"

namespace vorlane::shell {
namespace {

bool is_scalar(const Json& value) {
  return value.is_string() || value.is_number() || value.is_boolean() || value.is_null();
}

// Whether `array` is written as a table: enough objects, all with the same
// member names in the same order and only scalar members. "__proto__" is
// never a member name of a table: assigning it would set the object's
// prototype where the page's parser makes an own member.
bool is_table(const Json& array, std::size_t min_rows) {
  if (array.empty() || array.size() < min_rows) return false;
  const Json& first = array.front();
  if (!first.is_object() || first.empty()) return false;
  for (auto member = first.begin(); member != first.end(); ++member)
    if (member.key() == "__proto__") return false;
  for (const Json& row : array) {
    if (!row.is_object() || row.size() != first.size()) return false;
    for (auto member = row.begin(), name = first.begin(); member != row.end(); ++member, ++name)
      if (member.key() != name.key() || !is_scalar(*member)) return false;
  }
  return true;
}

// Appends a scalar value as JSON.
void append_scalar(std::string& out, Json& value) {
  if (value.is_string()) {
    std::string& text = value.get_ref<std::string&>();
    if (!is_valid_utf8(text)) text = lossy_utf8(text);
    append_json_string(out, text);
  } else {
    out += value.dump();
  }
}

// How much of `text` repeats the start of `before`, ending on a whole
// character: its length in bytes and in UTF-16 code units (as the page
// slices strings). Both are valid UTF-8.
std::pair<std::size_t, std::size_t> shared_start(std::string_view before, std::string_view text) {
  const std::size_t limit = std::min(before.size(), text.size());
  std::size_t bytes = 0;
  std::size_t units = 0;
  while (bytes < limit) {
    const auto lead = static_cast<unsigned char>(text[bytes]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (bytes + length > limit || before.compare(bytes, length, text, bytes, length) != 0) break;
    bytes += length;
    units += length == 4 ? 2 : 1;
  }
  return {bytes, units};
}

// Appends the table of `rows` (which is_table accepted) and empties it.
void append_table(std::string& out, Json& rows) {
  const Json& first = rows.front();
  std::vector<std::string> names;
  for (auto member = first.begin(); member != first.end(); ++member) names.push_back(member.key());
  out += '[';
  out += '[';
  for (std::size_t column = 0; column < names.size(); ++column) {
    if (column > 0) out += ',';
    append_json_string(out, names[column]);
  }
  out += "],";
  out += std::to_string(rows.size());
  out += ",[";
  std::vector<Json*> cells(rows.size());
  for (std::size_t column = 0; column < names.size(); ++column) {
    bool strings = true;
    for (std::size_t row = 0; row < rows.size(); ++row) {
      auto& members = rows[row].get_ref<Json::object_t&>();
      cells[row] = &(members.begin() + static_cast<std::ptrdiff_t>(column))->second;
      strings = strings && cells[row]->is_string();
    }
    if (column > 0) out += ',';
    if (!strings) {
      out += '[';
      for (std::size_t row = 0; row < rows.size(); ++row) {
        if (row > 0) out += ',';
        append_scalar(out, *cells[row]);
      }
      out += ']';
      continue;
    }
    for (Json* cell : cells) {
      std::string& text = cell->get_ref<std::string&>();
      if (!is_valid_utf8(text)) text = lossy_utf8(text);
    }
    out += R"({"shared":[)";
    std::vector<std::size_t> shared_bytes(rows.size(), 0);
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (row > 0) out += ',';
      std::size_t units = 0;
      if (row > 0) {
        auto [bytes, length] = shared_start(cells[row - 1]->get_ref<const std::string&>(),
                                            cells[row]->get_ref<const std::string&>());
        shared_bytes[row] = bytes;
        units = length;
      }
      out += std::to_string(units);
    }
    out += R"(],"rest":[)";
    for (std::size_t row = 0; row < rows.size(); ++row) {
      if (row > 0) out += ',';
      append_json_string(
          out,
          std::string_view(cells[row]->get_ref<const std::string&>()).substr(shared_bytes[row]));
    }
    out += "]}";
  }
  out += "]]";
  rows = Json();
}

void take_tables(Json& value, std::size_t min_rows, std::string& tables, std::size_t& count) {
  if (value.is_object()) {
    for (auto member = value.begin(); member != value.end(); ++member)
      take_tables(member.value(), min_rows, tables, count);
    return;
  }
  if (!value.is_array()) return;
  if (!is_table(value, min_rows)) {
    for (Json& element : value) take_tables(element, min_rows, tables, count);
    return;
  }
  tables += count == 0 ? '[' : ',';
  append_table(tables, value);
  value = std::string(kTextMarker) + "table-" + std::to_string(count);
  ++count;
}

}  // namespace

std::string take_tables_out(Json& value, std::size_t min_rows) {
  std::string tables;
  std::size_t count = 0;
  take_tables(value, min_rows, tables, count);
  if (count > 0) tables += ']';
  return tables;
}

}  // namespace vorlane::shell
