// Result<T>: the value-or-error-string outcome of every command and helper.
//
// Commands never throw to their caller: a failure is one plain string (a
// snake_case code, a code with a message, a fixed sentence or the text of
// the failure underneath), which reaches the page unchanged as the error of
// the call.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace vorlane {

// The failure side of a Result. Wrapping the text in its own type keeps a
// Result<std::string> unambiguous.
struct Error {
  std::string text;
};

inline Error make_error(std::string text) { return Error{std::move(text)}; }

template <typename T>
class [[nodiscard]] Result {
 public:
  Result(T value) : data_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : data_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return data_.index() == 0; }
  explicit operator bool() const { return ok(); }

  // Precondition: ok().
  T& value() & { return std::get<0>(data_); }
  const T& value() const& { return std::get<0>(data_); }
  T&& value() && { return std::get<0>(std::move(data_)); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  // Precondition: !ok().
  const std::string& error() const { return std::get<1>(data_).text; }
  Error take_error() && { return std::get<1>(std::move(data_)); }

 private:
  std::variant<T, Error> data_;
};

// Result<void>: success carries nothing.
struct Unit {};
using Status = Result<Unit>;
inline Status ok_status() { return Unit{}; }

}  // namespace vorlane
