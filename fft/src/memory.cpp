#include "memory.h"

#include <stdlib.h>

namespace vornfft {

#if defined(VORNFFT_ALLOCATION_HOOK)
namespace {
long successes_left = -1;
long attempts = 0;
}  // namespace

void fail_allocations_after(long successes) { successes_left = successes; }
long allocation_attempts() { return attempts; }
void reset_allocation_count() { attempts = 0; }
#endif

void *allocate(size_t bytes) {
#if defined(VORNFFT_ALLOCATION_HOOK)
    ++attempts;
    if (successes_left == 0) return nullptr;
    if (successes_left > 0) --successes_left;
#endif
    return malloc(bytes);
}

void release(void *block) { free(block); }

}  // namespace vornfft
