// x86_64: lock cmpxchg for the word, lock cmpxchg16b for the pair, and a locked no-op as the
// full barrier.
#ifndef VUOPS_ATOMIC_PRIMITIVES_X86_64_H
#define VUOPS_ATOMIC_PRIMITIVES_X86_64_H

#include "word_access.h"

namespace vuops::detail {

static_assert(sizeof(word) == 8, "x86_64 words are 8 bytes");

struct alignas(16) word_pair {
    word first;
    word second;
} __attribute__((may_alias));

inline void full_barrier() {
    // Or-ing zero into the top of the stack changes nothing, but the lock prefix orders every
    // earlier load and store before every later one; cheaper than mfence on most processors.
    __asm__ __volatile__("lock orq $0, (%%rsp)" ::: "memory", "cc");
}

// A lock-prefixed instruction is a full barrier on its own: no earlier load or store may pass
// it and no later one may be performed before it. A fence right before the swap would only
// repeat that.
inline void barrier_before_swap() { __asm__ __volatile__("" ::: "memory"); }

inline bool compare_and_swap_word(void *address, word expected, word desired) {
    bool swapped;
    __asm__ __volatile__("lock cmpxchgq %3, %1"
                         : "+a"(expected), "+m"(*static_cast<volatile aliased_word *>(address)),
                           "=@ccz"(swapped)
                         : "r"(desired)
                         : "memory");
    return swapped;
}

inline bool compare_and_swap_pair(void *address, word expected_first, word expected_second,
                                  word desired_first, word desired_second) {
    bool swapped;
    __asm__ __volatile__("lock cmpxchg16b %1"
                         : "+a"(expected_first), "+m"(*static_cast<volatile word_pair *>(address)),
                           "+d"(expected_second), "=@ccz"(swapped)
                         : "b"(desired_first), "c"(desired_second)
                         : "memory");
    return swapped;
}

} // namespace vuops::detail

#endif
