// A command's reply: its JSON value or its error string, and the turning of
// plain results into one. Every command body returns a Reply; the error
// text reaches the page unchanged.
#pragma once

#include <string>
#include <utility>

#include "base/json.h"
#include "base/result.h"

namespace vorlane {

using Reply = Result<Json>;

// JSON null on success, otherwise the status's error.
inline Reply null_or_error(Status status) {
  if (!status) return std::move(status).take_error();
  return Json(nullptr);
}

// The string on success, otherwise the result's error.
inline Reply string_or_error(Result<std::string> result) {
  if (!result) return std::move(result).take_error();
  return Json(std::move(*result));
}

}  // namespace vorlane
