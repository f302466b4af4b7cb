// Handing addresses and files to the desktop: the default handler of a URL,
// and the file manager.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vorlane::shell {

// Opens `url` with the desktop's default handler, asynchronously; `done`
// runs on the main thread with the outcome. Main thread only. Callers check
// opener_address (shell/logic/url_rules.h) first.
void open_url_with_desktop(const std::string& url, std::function<void(Status)> done);

// Shows `paths` selected in the file manager (org.freedesktop.FileManager1
// ShowItems); when no file manager answers on the session bus, opens the
// folder of the first path instead. Paths that do not exist fail with the
// operating system's text before anything is shown. Main thread only.
void reveal_in_file_manager(const std::vector<std::string>& paths,
                            std::function<void(Status)> done);

}  // namespace vorlane::shell
