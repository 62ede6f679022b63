// The exported stack functions.
#include "stack_operations.h"
#include "vuops.h"
#include "word_access.h"

using namespace vuops::detail;

extern "C" {

// Four separate plain stores, so no other thread may use the stack meanwhile.
VUOPS_API void VU_stack_init(VU_stack_anchor *stack) { clear(stack); }

VUOPS_API void VU_stack_push_release(VU_stack_anchor *stack, void *element) { push(stack, element); }

VUOPS_API void *VU_stack_pop_acquire(VU_stack_anchor *stack) { return pop(stack); }

// A momentary view, null when empty: another thread may pop the element right after the load.
VUOPS_API void *VU_stack_head_ptr(const VU_stack_anchor *stack) {
    return reinterpret_cast<void *>(load_word(&stack->head));
}

// Links are plain addresses without tag bits, so nothing needs decoding.
VUOPS_API void *VU_stack_next_ptr(void *link) { return link; }

VUOPS_API int VU_stack_is_lock_free(void) { return 1; }

} // extern "C"
