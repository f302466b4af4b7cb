// The text of one page message, read from its JavaScript value.
//
// The page posts each call as one string. Its length is asked of the
// script engine first, so a message over the bridge limit is refused
// before it is converted: converting reserves three bytes per character,
// which for the longest JavaScript string is over six gigabytes.
#pragma once

#include <cstddef>

#include "base/result.h"
#include "shell/gobject_ptr.h"

typedef struct _JSCValue JSCValue;

namespace vorlane::shell {

// The message's UTF-8 text, NUL characters included (main thread only;
// `value` is borrowed).
// Errors: "invalid message: expected a string" for any other value, the
// message_too_large text for a string longer than `max_length` UTF-16 code
// units, "invalid message: the text cannot be read" when the engine cannot
// convert it.
Result<GBytesPtr> script_message_text(JSCValue* value, std::size_t max_length);

}  // namespace vorlane::shell
