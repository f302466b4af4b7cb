// Decoding of a command's arguments from the page's JSON arguments object.
//
// Each getter decodes one argument by its key. The first failure throws an
// ArgError whose text is already the complete error the page receives:
//   invalid args `KEY` for command `COMMAND`: REASON
// Reasons follow the JSON reader's wording: "invalid type: null, expected a
// string", "invalid length 1, expected struct TextEncoding with 2 elements",
// "missing field `bom`", "command C missing required key K", and so on.
// The dispatcher catches ArgError and answers the call with its text, so a
// command body decodes its arguments in order and stops at the first error
// without any bookkeeping of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace vorlane {

// The complete error text of an argument that failed to decode.
class ArgError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A reason inside a value (without the "invalid args" wrapper); thrown by
// the value decoders below and wrapped by Args.
class DecodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A channel the page passed as an argument value: messages sent on it reach
// the page's Channel object in the window that made the call.
struct Channel {
  std::string window_label;
  std::uint64_t id = 0;
};

// The bridge serialises a page Channel as this prefix followed by its id.
inline constexpr std::string_view kChannelPrefix = "__CHANNEL__:";

// How a found value is named in "invalid type" reasons: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string describe_json_value(const Json& value);

// Value decoders: each returns the value or throws DecodeError.
std::string decode_string(const Json& value);
bool decode_bool(const Json& value);
double decode_f64(const Json& value);
std::uint32_t decode_u32(const Json& value);
std::vector<std::string> decode_string_list(const Json& value);
std::vector<std::uint8_t> decode_byte_list(const Json& value);
std::optional<std::string> decode_optional_string(const Json& value);

// One field of a record argument: its name, whether it must be present,
// and the decoder that stores its value (throws DecodeError).
struct RecordField {
  std::string_view name;
  bool required;
  std::function<void(const Json&)> decode;
};

// Decodes a record argument, accepted as an object keyed by field name or as
// an array of its fields in declaration order, in the JSON reader's order of
// checks:
// - object: present fields in ascending key order (unknown keys ignored),
//   then "missing field `NAME`" for the first required field that is absent;
// - array: elements in order; an array too short fails when its end is
//   reached, one too long after all fields decoded, both with
//   "invalid length N, expected struct NAME with K elements";
// - anything else: "invalid type: ..., expected struct NAME".
void decode_record(const Json& value, std::string_view record_name,
                   const std::vector<RecordField>& fields);

// A simpler record reader for the shell's own option objects, whose fields
// are looked up by name on demand. Field getters decode in the order they
// are called.
class RecordReader {
 public:
  // `description` is e.g. "struct TextEncoding with 2 elements"; `fields`
  // lists the field names in declaration order. Throws DecodeError for a
  // value that is neither an object nor an array, or an array of the wrong
  // length.
  RecordReader(const Json& value, std::string_view record_name, std::vector<std::string> fields);

  // The field's JSON value, or nullptr when an object lacks it.
  const Json* find(std::string_view field) const;

  // Required fields: a missing one throws "missing field `NAME`".
  const Json& require(std::string_view field) const;
  std::string string(std::string_view field) const;
  bool boolean(std::string_view field) const;

  // Optional fields: absent or null gives std::nullopt.
  std::optional<std::string> optional_string(std::string_view field) const;
  std::optional<double> optional_f64(std::string_view field) const;
  std::optional<std::uint32_t> optional_u32(std::string_view field) const;
  std::optional<bool> optional_bool(std::string_view field) const;

 private:
  const Json* value_;
  std::vector<std::string> fields_;
  bool is_array_ = false;
};

// The arguments of one command call.
class Args {
 public:
  // `arguments` is the call's JSON arguments object; nullptr stands for a
  // call that carried raw bytes instead (every key then fails to decode).
  Args(std::string command, const Json* arguments, std::string window_label = "main");

  const std::string& command() const { return command_; }

  std::string string(std::string_view key) const;
  bool boolean(std::string_view key) const;
  std::vector<std::string> string_list(std::string_view key) const;
  std::vector<std::uint8_t> byte_list(std::string_view key) const;
  // Any JSON value, held as a tree.
  Json value(std::string_view key) const;
  // Absent key or null: std::nullopt.
  std::optional<std::string> optional_string(std::string_view key) const;
  Channel channel(std::string_view key) const;

  // Runs `decode` on the member under `key` and wraps any DecodeError in the
  // argument error text; for record arguments:
  //   auto enc = args.decode("encoding", [](const Json& v) { ... });
  template <typename Decode>
  auto decode(std::string_view key, Decode&& decode_member) const {
    const Json& member = require(key);
    try {
      return decode_member(member);
    } catch (const DecodeError& e) {
      throw failure(key, e.what());
    }
  }

  // The member under `key`, or throws the missing-key (or bytes payload)
  // error.
  const Json& require(std::string_view key) const;
  // The member under `key` or nullptr; throws only for a bytes payload.
  const Json* find(std::string_view key) const;

  // The full error for `key` with the given reason.
  ArgError failure(std::string_view key, std::string_view reason) const;

 private:
  std::string command_;
  const Json* arguments_;
  std::string window_label_;
};

}  // namespace vorlane
