// Turning the URIs of a drag from another application into the local file
// paths the page is told about. Anything that is not a local file (a web
// address, a file URI naming another host, text that is no URI) is left out.
#pragma once

#include <string>
#include <vector>

namespace vorlane::shell {

// The local paths of `uris`, in order; URIs that name no local file are
// skipped.
std::vector<std::string> local_paths_from_uris(const std::vector<std::string>& uris);

}  // namespace vorlane::shell
