// The exported allocator functions.
#include <cstdlib>

#include "allocator_layout.h"
#include "allocator_state.h"
#include "size_class.h"
#include "stack_operations.h"
#include "vuops.h"
#include "word_access.h"

using namespace vuops::detail;

extern "C" {

VUOPS_API void *VU_malloc(size_t size) {
    // Keeps size + header_bytes from wrapping around and within the range size_class_of accepts.
    if (size > largest_request) {
        return nullptr;
    }
    const unsigned size_class = size_class_of(size);
    // With 8-byte words, 32760 bytes still map to class 15; 32761 need 2^16 with the header and
    // are refused.
    if (size_class > largest_served_class) {
        return nullptr;
    }
    VU_stack_anchor *stack = &size_class_stacks[size_class];
    void *block = pop(stack);
    while (block == nullptr) {
        unsigned char *chunk = claim_chunk();
        if (chunk == nullptr) {
            return nullptr;
        }
        carve_chunk(chunk, size_class);
        // Other threads may take every block of the new chunk before this pop; then claim
        // another one.
        block = pop(stack);
    }
    // The header overwrites the stack link in the block's first word, so it must wait until pop
    // has made the block this thread's own.
    store_word(block, size_class);
    return static_cast<unsigned char *>(block) + header_bytes;
}

VUOPS_API void VU_free(void *pointer) {
    if (pointer == nullptr) {
        return;
    }
    void *block = static_cast<unsigned char *>(pointer) - header_bytes;
    const auto size_class = static_cast<std::intptr_t>(load_word(block));
    if (size_class < 0 || size_class >= static_cast<std::intptr_t>(class_count)) {
        std::abort();
    }
    // The block rejoins the class it was carved for; blocks are never split or merged.
    push(&size_class_stacks[size_class], block);
}

VUOPS_API void VU_malloc_enable_mmap(void) {}

} // extern "C"
