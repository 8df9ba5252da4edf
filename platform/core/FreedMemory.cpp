// Heap settings and trimming, glibc's.
#include "FreedMemory.h"

#include <malloc.h>

namespace platform {

namespace {

// Pictures and decode buffers of 128 kB and more get pages of their own,
// which go back to the system the moment they are freed. Setting the
// threshold also stops glibc from raising it after the first such block is
// freed, which would put every later picture on the heap, where freed
// space is kept.
[[maybe_unused]] const bool heapSettled = [] {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024);
    return true;
}();

}  // namespace

void ReturnFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace platform
