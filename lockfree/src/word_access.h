// Plain word loads and stores on memory that other threads swap concurrently.
//
// Every such access is one whole-word load or store, never torn, duplicated or merged by the
// compiler: a volatile access in normal builds. Under ThreadSanitizer the same accesses are
// relaxed atomics, the only way to tell the race detector that these deliberate races (a pop
// reading the link word of an element that another thread is reusing) are intended. Both
// forms compile to the same single load or store instruction.
#ifndef VUOPS_WORD_ACCESS_H
#define VUOPS_WORD_ACCESS_H

#include <cstdint>

#if defined(__SANITIZE_THREAD__)
#  define VUOPS_THREAD_SANITIZER 1
#elif defined(__has_feature)
#  if __has_feature(thread_sanitizer)
#    define VUOPS_THREAD_SANITIZER 1
#  endif
#endif

namespace vuops::detail {

using word = std::uintptr_t;

// A word that may alias any other type: link words live in caller memory and in the
// allocator's region, where the same word is alternately a link and a block header.
typedef word __attribute__((may_alias)) aliased_word;

inline word load_word(const void *address) {
#if defined(VUOPS_THREAD_SANITIZER)
    return __atomic_load_n(static_cast<const aliased_word *>(address), __ATOMIC_RELAXED);
#else
    return *static_cast<const volatile aliased_word *>(address);
#endif
}

inline void store_word(void *address, word value) {
#if defined(VUOPS_THREAD_SANITIZER)
    __atomic_store_n(static_cast<aliased_word *>(address), value, __ATOMIC_RELAXED);
#else
    *static_cast<volatile aliased_word *>(address) = value;
#endif
}

} // namespace vuops::detail

#endif
