#include "core/process_heap.h"

#include <malloc.h>

namespace vorlane {

bool return_large_blocks_to_system() {
  // A fixed threshold also turns off the library's matching growth of the
  // trim threshold, so the main heap's free top goes back as well.
  return ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnPagesBlockBytes)) == 1;
}

}  // namespace vorlane
