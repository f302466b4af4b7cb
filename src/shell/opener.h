// Handing addresses and files to the desktop: the default handler of a URL,
// and the file manager.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vorlane::shell {

// True for the addresses the opener may hand on: those starting with
// "http://", "https://", "mailto:" or "tel:" (as written; the scope is a
// case-sensitive prefix match).
bool opener_url_allowed(std::string_view url);

// The opener's refusal of any other address.
std::string opener_url_refused(std::string_view url);

// Opens `url` with the desktop's default handler, asynchronously; `done`
// runs on the main thread with the outcome. Main thread only. Callers check
// opener_url_allowed first.
void open_url_with_desktop(const std::string& url, std::function<void(Status)> done);

// Shows `paths` selected in the file manager (org.freedesktop.FileManager1
// ShowItems); when no file manager answers on the session bus, opens the
// folder of the first path instead. Paths that do not exist fail with the
// operating system's text before anything is shown. Main thread only.
void reveal_in_file_manager(const std::vector<std::string>& paths,
                            std::function<void(Status)> done);

}  // namespace vorlane::shell
