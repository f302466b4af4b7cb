#include "shell/logic/mime_types.h"

#include <array>
#include <string>
#include <utility>

namespace vorlane::shell {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

constexpr std::array kImageTypes = {
    Entry{"png", "image/png"},   Entry{"apng", "image/apng"},  Entry{"jpg", "image/jpeg"},
    Entry{"jpeg", "image/jpeg"}, Entry{"jfif", "image/jpeg"},  Entry{"gif", "image/gif"},
    Entry{"webp", "image/webp"}, Entry{"avif", "image/avif"},  Entry{"svg", "image/svg+xml"},
    Entry{"bmp", "image/bmp"},   Entry{"ico", "image/x-icon"},
};

constexpr std::array kPageTypes = {
    Entry{"html", "text/html; charset=utf-8"},
    Entry{"htm", "text/html; charset=utf-8"},
    Entry{"js", "text/javascript; charset=utf-8"},
    Entry{"mjs", "text/javascript; charset=utf-8"},
    Entry{"css", "text/css; charset=utf-8"},
    Entry{"json", "application/json"},
    Entry{"map", "application/json"},
    Entry{"txt", "text/plain; charset=utf-8"},
    Entry{"md", "text/markdown; charset=utf-8"},
    Entry{"xml", "application/xml"},
    Entry{"wasm", "application/wasm"},
    Entry{"woff", "font/woff"},
    Entry{"woff2", "font/woff2"},
    Entry{"ttf", "font/ttf"},
    Entry{"otf", "font/otf"},
};

// The extension after the last dot of the last path segment, lower-cased.
std::string extension_of(std::string_view file_name) {
  auto slash = file_name.find_last_of('/');
  if (slash != std::string_view::npos) file_name.remove_prefix(slash + 1);
  auto dot = file_name.find_last_of('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(file_name.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return extension;
}

template <std::size_t N>
std::string_view lookup(const std::array<Entry, N>& table, const std::string& extension) {
  for (const auto& [key, type] : table)
    if (key == extension) return type;
  return {};
}

}  // namespace

std::string_view image_mime_type_for(std::string_view file_name) {
  return lookup(kImageTypes, extension_of(file_name));
}

std::string_view mime_type_for(std::string_view file_name) {
  const std::string extension = extension_of(file_name);
  if (auto type = lookup(kPageTypes, extension); !type.empty()) return type;
  if (auto type = lookup(kImageTypes, extension); !type.empty()) return type;
  return "application/octet-stream";
}

}  // namespace vorlane::shell
