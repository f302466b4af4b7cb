// The JSON value type shared by the whole back end.
//
// Replies keep their members in the order the code writes them, so every
// command works with the insertion-ordered flavour of nlohmann::json.
#pragma once

#include <nlohmann/json.hpp>

namespace vorlane {

using Json = nlohmann::ordered_json;

}  // namespace vorlane
