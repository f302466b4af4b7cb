#include "shell/renderer_choice.h"

#include <cstdlib>

namespace vorlane::shell {

void choose_page_renderer(bool gpu_present) {
  if (gpu_present) return;
  // Third argument 0: an explicit choice in the environment wins.
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
}

}  // namespace vorlane::shell
