// Happens-before edges for ThreadSanitizer.
//
// The swaps and barriers of the stack are inline assembly, which ThreadSanitizer cannot see.
// A push publishes an element with release ordering and a pop receives it with acquire
// ordering; these two calls tell the race detector exactly that, keyed by the element's
// address, so that it checks the callers' use of the elements against the same edges the
// processor gives. In every other build they compile to nothing.
#ifndef VUOPS_RACE_ANNOTATIONS_H
#define VUOPS_RACE_ANNOTATIONS_H

#include "word_access.h"

#if defined(VUOPS_THREAD_SANITIZER)
extern "C" {
void __tsan_acquire(void *address);
void __tsan_release(void *address);
}
#endif

namespace vuops::detail {

// Called by a push before the swap that makes the element visible.
inline void announce_publish(void *element) {
#if defined(VUOPS_THREAD_SANITIZER)
    __tsan_release(element);
#else
    (void)element;
#endif
}

// Called by a pop after the swap that made the element its own.
inline void announce_receive(void *element) {
#if defined(VUOPS_THREAD_SANITIZER)
    __tsan_acquire(element);
#else
    (void)element;
#endif
}

} // namespace vuops::detail

#endif
