#include "memory.h"

#include <stdlib.h>

#if defined(VORNFFT_ALLOCATION_HOOK)
#include <atomic>
#endif

namespace vornfft {

#if defined(VORNFFT_ALLOCATION_HOOK)
namespace {
std::atomic<long> successes_left{-1};
std::atomic<long> attempts{0};
std::atomic<long> unreleased{0};
std::atomic<void (*)()> pause_hook{nullptr};

// Takes one success from the allowance; false when it is used up.
bool may_succeed() {
    long left = successes_left.load();
    while (left > 0 && !successes_left.compare_exchange_weak(left, left - 1)) {
    }
    return left != 0;
}
}  // namespace

void fail_allocations_after(long successes) { successes_left = successes; }
long allocation_attempts() { return attempts; }
void reset_allocation_count() { attempts = 0; }
long unreleased_blocks() { return unreleased; }
void pause_allocations_with(void (*pause)()) { pause_hook = pause; }
#endif

void *allocate(size_t bytes) {
#if defined(VORNFFT_ALLOCATION_HOOK)
    if (void (*pause)() = pause_hook.load()) pause();
    ++attempts;
    if (!may_succeed()) return nullptr;
    void *block = malloc(bytes);
    if (block != nullptr) ++unreleased;
    return block;
#else
    return malloc(bytes);
#endif
}

void release(void *block) {
    // A transform whose scratch stayed on the stack releases a null block: no call into the
    // runtime for it, whose free may cost as much as a small transform.
    if (block == nullptr) return;
#if defined(VORNFFT_ALLOCATION_HOOK)
    --unreleased;
#endif
    free(block);
}

}  // namespace vornfft
