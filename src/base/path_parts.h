// Splitting a path into its folder and last component the way the file
// commands need it, independent of std::filesystem's treatment of trailing
// separators: "a/b/" names "b" inside "a", "." components are ignored, and a
// path ending in ".." or the root has no name of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vorlane {

// The last component of `path` when it is an ordinary name; std::nullopt
// for "", "/", a path ending in ".." and the like.
std::optional<std::string> path_file_name(std::string_view path);

// The folder that holds the last component of `path`: "" for a relative
// single component ("notes.md"), "/" for "/notes.md", std::nullopt for a
// path without components or one that is only the root.
std::optional<std::string> path_parent(std::string_view path);

// Whether two paths have the same components (repeated separators, "."
// components and a trailing separator do not count); no file is touched.
bool same_path_components(std::string_view a, std::string_view b);

// `folder` joined with `name` by one separator; an empty folder gives
// `name` unchanged.
std::string join_path(std::string_view folder, std::string_view name);

}  // namespace vorlane
