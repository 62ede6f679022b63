// The one place where the library obtains and returns memory.
//
// Every block the library needs (plans it allocates itself, cache entries, the in-place buffer and
// the general kernel's scratch of a transform) goes through allocate(), so a test build can make
// allocations fail, or slow them down, on demand. Plans handed to callers are released by them
// with free(), so allocate() must take its blocks from the C runtime's heap that free() releases
// (malloc, or posix_memalign for blocks on a cache line where the runtime has it).
#ifndef VORNFFT_MEMORY_H
#define VORNFFT_MEMORY_H

#include <stddef.h>

namespace vornfft {

void *allocate(size_t bytes);
// Gives back a block from allocate(); a null block is ignored.
void release(void *block);

#if defined(VORNFFT_ALLOCATION_HOOK)
// Test builds only. The hooks and counters may be used while other threads allocate.

// After `successes` more successful allocations every further allocation fails; a negative value
// lets all of them succeed (the initial state).
void fail_allocations_after(long successes);
// Number of allocations attempted since the last reset_allocation_count().
long allocation_attempts();
void reset_allocation_count();
// Blocks that allocate() has handed out and release() has not taken back, since the program
// started. Plans that callers release with free() stay counted.
long unreleased_blocks();
// Calls `pause` (on the allocating thread) at the start of every allocation attempt, before the
// attempt is counted or fails; null (the initial state) calls nothing.
void pause_allocations_with(void (*pause)());
#endif

}  // namespace vornfft

#endif
