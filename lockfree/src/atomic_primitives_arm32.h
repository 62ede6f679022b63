// 32-bit ARM (ARMv7 and later, little-endian): ldrex/strex for the word, ldrexd/strexd for
// the pair, dmb ish as the full barrier. A swap whose exclusive store fails only because the
// reservation was lost retries the exclusive load and store alone; when the loaded value
// differs from the expected one, no store is attempted.
#ifndef VUOPS_ATOMIC_PRIMITIVES_ARM32_H
#define VUOPS_ATOMIC_PRIMITIVES_ARM32_H

#include <cstdint>

#include "word_access.h"

#if defined(__ARMEB__)
#  error "vuops supports little-endian 32-bit ARM only."
#endif
#if !defined(__ARM_ARCH) || __ARM_ARCH < 7
#  error "vuops needs ARMv7 or later on 32-bit ARM (ldrexd/strexd and dmb)."
#endif

namespace vuops::detail {

static_assert(sizeof(word) == 4, "32-bit ARM words are 4 bytes");

inline void full_barrier() {
    // Inner-shareable domain: all processors that share this memory.
    __asm__ __volatile__("dmb ish" ::: "memory");
}

// Exclusive loads and stores order nothing by themselves.
inline void barrier_before_swap() { full_barrier(); }

inline bool compare_and_swap_word(void *address, word expected, word desired) {
    word observed;
    word store_failed;
    __asm__ __volatile__("1:  ldrex   %0, [%2]\n"
                         "    cmp     %0, %3\n"
                         "    bne     2f\n"
                         "    strex   %1, %4, [%2]\n"
                         "    cmp     %1, #0\n"
                         "    bne     1b\n"
                         "2:"
                         : "=&r"(observed), "=&r"(store_failed)
                         : "r"(address), "r"(expected), "r"(desired)
                         : "cc", "memory");
    return observed == expected;
}

inline bool compare_and_swap_pair(void *address, word expected_first, word expected_second,
                                  word desired_first, word desired_second) {
    // The pair travels in 64-bit operands, which the compiler keeps in an even/odd register
    // pair as ldrexd/strexd need; the first word (lower address) is the low half.
    const std::uint64_t expected = static_cast<std::uint64_t>(expected_second) << 32 | expected_first;
    const std::uint64_t desired = static_cast<std::uint64_t>(desired_second) << 32 | desired_first;
    std::uint64_t observed;
    word store_failed;
    __asm__ __volatile__("1:  ldrexd  %0, %H0, [%2]\n"
                         "    cmp     %Q0, %Q3\n"
                         "    it      eq\n"
                         "    cmpeq   %R0, %R3\n"
                         "    bne     2f\n"
                         "    strexd  %1, %4, %H4, [%2]\n"
                         "    cmp     %1, #0\n"
                         "    bne     1b\n"
                         "2:"
                         : "=&r"(observed), "=&r"(store_failed)
                         : "r"(address), "r"(expected), "r"(desired)
                         : "cc", "memory");
    return observed == expected;
}

} // namespace vuops::detail

#endif
