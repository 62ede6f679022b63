// 64-bit ARM (AArch64, little-endian): ldxr/stxr for the word, ldaxp/stlxp for the pair,
// dmb ish as the full barrier. A swap whose exclusive store fails only because the reservation
// was lost retries the exclusive load and store alone; when the loaded value differs from the
// expected one, no store is attempted.
//
// Only the baseline instructions of every ARMv8-A processor are used, so one library runs on
// all of them; the large-system-extension casp would save the retry loop on newer processors.
#ifndef VUOPS_ATOMIC_PRIMITIVES_AARCH64_H
#define VUOPS_ATOMIC_PRIMITIVES_AARCH64_H

#include <cstdint>

#include "word_access.h"

#if defined(__AARCH64EB__)
#  error "vuops supports little-endian 64-bit ARM only."
#endif

namespace vuops::detail {

static_assert(sizeof(word) == 8, "AArch64 words are 8 bytes");

inline void full_barrier() {
    // Inner-shareable domain: all processors that share this memory.
    __asm__ __volatile__("dmb ish" ::: "memory");
}

// Plain exclusive loads and stores order nothing by themselves.
inline void barrier_before_swap() { full_barrier(); }

inline bool compare_and_swap_word(void *address, word expected, word desired) {
    word observed;
    std::uint32_t store_failed;
    __asm__ __volatile__("1:  ldxr    %0, [%2]\n"
                         "    cmp     %0, %3\n"
                         "    b.ne    2f\n"
                         "    stxr    %w1, %4, [%2]\n"
                         "    cbnz    %w1, 1b\n"
                         "2:"
                         : "=&r"(observed), "=&r"(store_failed)
                         : "r"(address), "r"(expected), "r"(desired)
                         : "cc", "memory");
    return observed == expected;
}

// The pair is loaded with acquire and stored with release semantics on top of the barriers
// the callers place. An exclusive pair load is single-copy atomic only when the paired store
// succeeds: when another processor writes the pair between the two, the loaded words may mix
// old and new values. The store then fails and the loop reloads; a mixed pair that differs
// from the expected one ends the swap as failed, as the pair did change meanwhile, and every
// caller retries with a fresh snapshot.
inline bool compare_and_swap_pair(void *address, word expected_first, word expected_second,
                                  word desired_first, word desired_second) {
    word observed_first;
    word observed_second;
    std::uint32_t store_failed;
    __asm__ __volatile__("1:  ldaxp   %0, %1, [%3]\n"
                         "    cmp     %0, %4\n"
                         "    ccmp    %1, %5, #0, eq\n"
                         "    b.ne    2f\n"
                         "    stlxp   %w2, %6, %7, [%3]\n"
                         "    cbnz    %w2, 1b\n"
                         "2:"
                         : "=&r"(observed_first), "=&r"(observed_second), "=&r"(store_failed)
                         : "r"(address), "r"(expected_first), "r"(expected_second),
                           "r"(desired_first), "r"(desired_second)
                         : "cc", "memory");
    return observed_first == expected_first && observed_second == expected_second;
}

} // namespace vuops::detail

#endif
