// Media types of the files the shell serves, chosen by file extension.
#pragma once

#include <string_view>

namespace vorlane::shell {

// The media type for a file name by its extension (ASCII letters compared
// without case); "application/octet-stream" for an unknown one. Text types
// carry "; charset=utf-8", since the built page is UTF-8 throughout.
std::string_view mime_type_for(std::string_view file_name);

// The media type of an image file by its extension, or "" when the
// extension is not one of the image types the asset scheme serves.
std::string_view image_mime_type_for(std::string_view file_name);

}  // namespace vorlane::shell
