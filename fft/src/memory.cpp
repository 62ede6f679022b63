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

namespace {
// Blocks start on a 64-byte cache line where the C runtime's free() can release such a block
// (everywhere but Windows, whose free() cannot release _aligned_malloc's). A complex plan's
// twiddle table lies 264 bytes into its block: from a line it starts 8 bytes into one, and no
// entry at an even index straddles two lines; from malloc's 16-byte alignment it starts 56 bytes
// into one for one block in four, where every entry at a multiple of four straddles two lines
// and the stages that read only those (step 4 and more) fetch twice the lines (65536 points
// took about 1.1 times as long on a Zen 3).
void *obtain(size_t bytes) {
#if defined(_WIN32)
    return malloc(bytes);
#else
    constexpr size_t kLineBytes = 64;
    void *block = nullptr;
    return posix_memalign(&block, kLineBytes, bytes) == 0 ? block : nullptr;
#endif
}
}  // namespace

void *allocate(size_t bytes) {
#if defined(VORNFFT_ALLOCATION_HOOK)
    if (void (*pause)() = pause_hook.load()) pause();
    ++attempts;
    if (!may_succeed()) return nullptr;
    void *block = obtain(bytes);
    if (block != nullptr) ++unreleased;
    return block;
#else
    return obtain(bytes);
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
