// Long lists of like objects in a reply, written as compact tables.
//
// A listing of 20,000 files is 20,000 objects with the same three members,
// and each path repeats the folder: about 2 MB of reply text, which the
// shell, WebKit and the page each copy several times over (every copy fresh
// memory the system hands over page by page) before the page parses it. As
// a table the same reply is a few hundred kilobytes: each member name once,
// and each column of strings as how much a string shares with the one
// before it plus the rest. The bridge (bridge.js) builds the objects again,
// so the page's value is the same as without tables.
//
// A table stands for an array of at least kMinTableRows objects that all
// have the same member names in the same order, each member a string,
// number, boolean or null. In the value it is replaced by a marker, the
// text marker (bridge_texts.h) followed by "table-" and the table's index;
// since every string starting with the text marker travels as a text of its
// own, a marker is always one. The tables go beside the value, each
//   [names, rows, columns]
// with one column per member name, in order: a column of strings is
// {"shared": [n...], "rest": [text...]}, row i's string being the first
// shared[i] UTF-16 code units of row i-1's string followed by rest[i]; any
// other column is the plain array of its values.
#pragma once

#include <cstddef>
#include <string>

#include "base/json.h"

namespace vorlane::shell {

// The fewest objects written as a table: shorter lists cost little either way.
inline constexpr std::size_t kMinTableRows = 64;

// Replaces each array in `value` that can be written as a table with its
// marker and gives the JSON text of the list of tables, in marker order;
// empty when there are none. An array that does not qualify is looked into.
// Strings that are not valid UTF-8 are written with U+FFFD for each bad
// sequence (as lossy_utf8 does).
std::string take_tables_out(Json& value, std::size_t min_rows = kMinTableRows);

}  // namespace vorlane::shell
