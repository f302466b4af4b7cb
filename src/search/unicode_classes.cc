#include "search/unicode_classes.h"

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <stdexcept>
#include <string>

namespace vorlane::search {
namespace {

std::string ranges_of(const char16_t* pattern, bool complement) {
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeSet set(icu::UnicodeString(pattern), status);
  if (U_FAILURE(status)) throw std::logic_error("bad Unicode set pattern");
  if (complement) set.complement();
  set.remove(0xD800, 0xDFFF);
  std::string text;
  char item[40];
  for (int32_t i = 0; i < set.getRangeCount(); ++i) {
    std::snprintf(item, sizeof item, "\\x{%X}-\\x{%X}", static_cast<unsigned>(set.getRangeStart(i)),
                  static_cast<unsigned>(set.getRangeEnd(i)));
    text += item;
  }
  return text;
}

struct Tables {
  std::string digit, not_digit, word, not_word, space, not_space;
};

const Tables& tables() {
  static const Tables tables = [] {
    const char16_t* digit = u"[:Nd:]";
    const char16_t* word = u"[[:Alphabetic:][:M:][:Nd:][:Pc:][:Join_Control:]]";
    const char16_t* space = u"[:White_Space:]";
    return Tables{ranges_of(digit, false), ranges_of(digit, true),  ranges_of(word, false),
                  ranges_of(word, true),   ranges_of(space, false), ranges_of(space, true)};
  }();
  return tables;
}

}  // namespace

std::string_view shorthand_ranges(char letter) {
  const Tables& t = tables();
  switch (letter) {
    case 'd':
      return t.digit;
    case 'D':
      return t.not_digit;
    case 'w':
      return t.word;
    case 'W':
      return t.not_word;
    case 's':
      return t.space;
    case 'S':
      return t.not_space;
    default:
      return {};
  }
}

}  // namespace vorlane::search
