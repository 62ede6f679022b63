// 32-bit x86: lock cmpxchg for the word, lock cmpxchg8b for the pair, and a locked no-op as the
// full barrier.
#ifndef VUOPS_ATOMIC_PRIMITIVES_X86_32_H
#define VUOPS_ATOMIC_PRIMITIVES_X86_32_H

#include "word_access.h"

namespace vuops::detail {

static_assert(sizeof(word) == 4, "32-bit x86 words are 4 bytes");

inline void full_barrier() {
    // Or-ing zero into the top of the stack changes nothing, but the lock prefix orders every
    // earlier load and store before every later one; cheaper than mfence, and present on every
    // 32-bit x86 processor (mfence came with SSE2).
    __asm__ __volatile__("lock orl $0, (%%esp)" ::: "memory", "cc");
}

// A lock-prefixed instruction is a full barrier on its own: no earlier load or store may pass
// it and no later one may be performed before it. A fence right before the swap would only
// repeat that.
inline void barrier_before_swap() { __asm__ __volatile__("" ::: "memory"); }

inline bool compare_and_swap_word(void *address, word expected, word desired) {
    bool swapped;
    __asm__ __volatile__("lock cmpxchgl %3, %1"
                         : "+a"(expected), "+m"(*static_cast<volatile aliased_word *>(address)),
                           "=@ccz"(swapped)
                         : "r"(desired)
                         : "memory");
    return swapped;
}

inline bool compare_and_swap_pair(void *address, word expected_first, word expected_second,
                                  word desired_first, word desired_second) {
    // cmpxchg8b takes the new low word in ebx, which position-independent code may reserve
    // for its global offset table, so ebx cannot be named as an operand everywhere. The low
    // word comes in any other register and trades places with ebx around the instruction,
    // which restores ebx before anything else can see it. The pair's address is pinned to esi
    // so that it cannot be formed from ebx while ebx holds the new word. xchg between
    // registers leaves the flags alone, so ZF still reports the swap.
    bool swapped;
    __asm__ __volatile__("xchgl %%ebx, %[low]\n\t"
                         "lock cmpxchg8b (%[pair])\n\t"
                         "xchgl %%ebx, %[low]"
                         : "+a"(expected_first), "+d"(expected_second), [low] "+&r"(desired_first),
                           "=@ccz"(swapped)
                         : [pair] "S"(address), "c"(desired_second)
                         : "memory");
    return swapped;
}

} // namespace vuops::detail

#endif
