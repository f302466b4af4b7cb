// The Unicode meaning of the shorthand classes \d, \w and \s and their
// negations, as character-class contents for RE2, whose own shorthands only
// know ASCII.
//
//   \d  decimal digits (general category Nd)
//   \w  word characters: Alphabetic, marks, Nd, connector punctuation and
//       the joiners U+200C and U+200D
//   \s  White_Space
//
// The sets come from ICU's character properties. Each is given as a list of
// ranges "\x{LO}-\x{HI}" without the brackets, so that it can stand inside a
// bracketed class or be wrapped in one. Every item is written as a range,
// even a single character, so that a "-" written after the shorthand in a
// class stays a literal hyphen. Surrogate code points are left out: the
// searched text is valid UTF-8 and RE2 rejects them.
#pragma once

#include <string_view>

namespace vorlane::search {

// The ranges for the shorthand letter `letter` (one of d D w W s S; the
// upper-case letters are the complements). Computed once, on first use.
std::string_view shorthand_ranges(char letter);

inline bool is_shorthand_letter(char letter) {
  return letter == 'd' || letter == 'D' || letter == 'w' || letter == 'W' || letter == 's' ||
         letter == 'S';
}

}  // namespace vorlane::search
