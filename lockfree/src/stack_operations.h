// Push and pop of the counter-guarded stack, shared by the exported stack functions and the
// allocator's size-class stacks.
#ifndef VUOPS_STACK_OPERATIONS_H
#define VUOPS_STACK_OPERATIONS_H

#include <cstddef>

#include "atomic_primitives.h"
#include "race_annotations.h"
#include "vuops.h"
#include "word_access.h"

namespace vuops::detail {

static_assert(sizeof(void *) == sizeof(word), "a word is as wide as a pointer");
static_assert(offsetof(VU_stack_anchor, pop_count) == 0, "pop_count comes first");
static_assert(offsetof(VU_stack_anchor, head) == sizeof(word), "head follows pop_count");
static_assert(sizeof(VU_stack_anchor) == 4 * sizeof(word), "the record is four words");
static_assert(alignof(VU_stack_anchor) == 2 * sizeof(word),
              "pop_count and head are swapped as one double-width unit");

inline word *pop_count_word(VU_stack_anchor *stack) { return &stack->pop_count; }
inline void *head_word(VU_stack_anchor *stack) { return &stack->head; }

// Pushes only ever move head; a failed swap means another push or pop moved it, so the
// element's link is written again from the new head.
inline void push(VU_stack_anchor *stack, void *element) {
    for (;;) {
        const word head = load_word(head_word(stack));
        store_word(element, head);
        // Release: the link just stored and everything written before the call are ordered
        // before the swap that makes the element reachable.
        barrier_before_swap();
        announce_publish(element);
        if (compare_and_swap_word(head_word(stack), head, reinterpret_cast<word>(element))) {
            return;
        }
    }
}

// Pops swap (pop_count, head) together, so a snapshot taken before any other successful pop
// is the only one that can succeed: an element popped and pushed back in the meantime has
// bumped pop_count.
inline void *pop(VU_stack_anchor *stack) {
    for (;;) {
        const word count = load_word(pop_count_word(stack));
        // Acquire: the count is read before head and before the link word of the top element.
        // A full barrier, so the caller's earlier stores are also visible before head is read
        // (a pop that finds the stack empty performs no swap that would order them).
        full_barrier();
        const word head = load_word(head_word(stack));
        if (head == 0) {
            return nullptr;
        }
        // May read an element another thread has popped and reused meanwhile; the swap below
        // then fails and the value is discarded. Its address depends on the load of head.
        const word next = load_word(reinterpret_cast<void *>(head));
        barrier_before_swap();
        if (compare_and_swap_pair(stack, count, head, count + 1, next)) {
            void *element = reinterpret_cast<void *>(head);
            announce_receive(element);
            return element;
        }
    }
}

inline void clear(VU_stack_anchor *stack) {
    store_word(&stack->pop_count, 0);
    store_word(&stack->head, 0);
    store_word(&stack->reserved[0], 0);
    store_word(&stack->reserved[1], 0);
}

} // namespace vuops::detail

#endif
