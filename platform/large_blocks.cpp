#include "platform/large_blocks.hpp"

#include <malloc.h>

namespace platform {

void give_large_blocks_back() {
  // Well above the many small blocks of JSON values, well below a body.
  constexpr int threshold = 256 * 1024;
  (void)mallopt(M_MMAP_THRESHOLD, threshold);
}

}  // namespace platform
