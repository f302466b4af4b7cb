// The names and labels of the Encoding Standard's encodings.
//
// Every encoding name the documents back end reports or accepts is one of
// the standard's canonical names ("UTF-8", "GBK", "Shift_JIS",
// "windows-1252", ...). A file read as GBK comes back on save with the name
// "GBK", which is looked up here as a label, so the two directions must
// agree on this one table.
#pragma once

#include <optional>
#include <string_view>

namespace vorlane {

// The canonical name of the encoding that `label` stands for, matched the
// standard's way: surrounding ASCII white space ignored, ASCII letters
// compared case-insensitively. std::nullopt for a string that is no label.
std::optional<std::string_view> encoding_name_for_label(std::string_view label);

// The encoding used to write text in the encoding `name` (a canonical
// name): "UTF-8" for "UTF-16LE", "UTF-16BE" and "replacement", which the
// standard never encodes to; `name` itself otherwise.
std::string_view output_encoding_name(std::string_view name);

}  // namespace vorlane
