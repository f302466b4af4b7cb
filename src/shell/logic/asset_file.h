// The local file an asset:// request may be answered with. The scheme
// shows local images to the page, and the HTML export embeds what it
// shows, so it serves a file only when that file, links followed, is an
// image: by name and by content.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/unique_fd.h"

namespace vorlane::shell {

struct AssetFile {
  // The answer's status: 200 with the file, 403 for a file that is not
  // served, 404 for one that does not exist.
  int status = 0;
  // With 200: the file, open for reading at offset 0.
  UniqueFd fd;
  // With 200: the media type by the extension of the file's resolved name.
  std::string_view media_type;
  std::int64_t size = 0;
};

// Opens the absolute `path` for the asset scheme. 200 only when the
// requested name and the file's resolved name (symbolic links followed,
// read from the opened descriptor, so the file cannot be swapped between
// check and read) both have an image extension, the file is a regular
// file, and its first bytes are an image's (shell/logic/image_sniff.h).
// 404 when the path or a link's target does not exist; 403 for everything
// else: a folder, a FIFO, a device, a name or content that is no image's,
// a file that cannot be read.
AssetFile open_asset_file(const std::string& path);

}  // namespace vorlane::shell
