#include "shell/logic/window_title.h"

#include "base/error_text.h"

namespace vorlane::shell {

std::string native_window_title(std::string_view title) {
  return clip_characters(title, kMaxWindowTitleCharacters);
}

}  // namespace vorlane::shell
