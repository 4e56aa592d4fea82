#include "platform/allocator.h"

// Defines __GLIBC__ under the GNU C library.
#include <cstdlib>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

// Above a cut thumbnail tile at one point per pixel, below a cached thumbnail: tiles are freed
// and made again as a grid scrolls, and a system call for each would cost frames.
constexpr int largeBlockBytes = 512 * 1024;

} // namespace

void returnLargeBlocksToTheSystem() {
#ifdef __GLIBC__
    // A fixed threshold also stops glibc from raising it after the first large block is freed,
    // which is what keeps the freed blocks in the heap.
    mallopt(M_MMAP_THRESHOLD, largeBlockBytes);
#endif
}
