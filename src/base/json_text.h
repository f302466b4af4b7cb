// Writing JSON text by hand, for replies too large to build as JSON values
// first (a folder listing, search batches, reply tables).
#pragma once

#include <string>
#include <string_view>

namespace vorlane {

// Appends `text` as a JSON string: quotes, backslashes and control
// characters escaped, every other byte as it is. `text` must be valid
// UTF-8 (the caller replaces bad sequences first), or the JSON is not.
void append_json_string(std::string& out, std::string_view text);

}  // namespace vorlane
