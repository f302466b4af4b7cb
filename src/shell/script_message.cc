#include "shell/script_message.h"

#include <jsc/jsc.h>

#include "shell/logic/bridge_limits.h"

namespace vorlane::shell {
namespace {

// The string's length in UTF-16 code units, as the page counts it, or -1
// when the engine does not tell. The value API has no length query for a
// primitive string, so a one-line function is called on it.
double string_length(JSCValue* value) {
  JSCContext* context = jsc_value_get_context(value);
  auto length_of = GObjectPtr<JSCValue>::adopt(
      jsc_context_evaluate(context, "(function (text) { return text.length; })", -1));
  if (!length_of || !jsc_value_is_function(length_of.get())) return -1;
  auto length = GObjectPtr<JSCValue>::adopt(
      jsc_value_function_call(length_of.get(), JSC_TYPE_VALUE, value, G_TYPE_NONE));
  if (!length || !jsc_value_is_number(length.get())) return -1;
  return jsc_value_to_double(length.get());
}

}  // namespace

Result<GBytesPtr> script_message_text(JSCValue* value, std::size_t max_length) {
  if (!jsc_value_is_string(value)) return make_error("invalid message: expected a string");
  const double length = string_length(value);
  if (length < 0) return make_error("invalid message: the text cannot be read");
  if (length > static_cast<double>(max_length))
    return make_error(message_too_large(static_cast<std::size_t>(length), max_length));
  // As bytes with their length: a piece of a text may hold NUL characters,
  // where a C string would end.
  GBytesPtr text(jsc_value_to_string_as_bytes(value));
  if (!text) return make_error("invalid message: the text cannot be read");
  return text;
}

}  // namespace vorlane::shell
