#include "shell/logic/dropped_uris.h"

#include <glib.h>

namespace vorlane::shell {

std::vector<std::string> local_paths_from_uris(const std::vector<std::string>& uris) {
  std::vector<std::string> paths;
  for (const std::string& uri : uris) {
    gchar* host = nullptr;
    gchar* path = g_filename_from_uri(uri.c_str(), &host, nullptr);
    // A file URI may name a host; only this machine's files can be opened.
    const bool local = host == nullptr || g_strcmp0(host, "localhost") == 0;
    if (path != nullptr && local) paths.emplace_back(path);
    g_free(path);
    g_free(host);
  }
  return paths;
}

}  // namespace vorlane::shell
