// The region, its cursor and the size-class stacks, and how chunks are claimed and carved.
#include "allocator_state.h"

#include "atomic_primitives.h"
#include "stack_operations.h"
#include "word_access.h"

namespace vuops::detail {

alignas(region_alignment) unsigned char static_region[region_bytes];
void *region_cursor = static_region;
VU_stack_anchor size_class_stacks[class_count];

unsigned char *claim_chunk() {
    // The cursor starts on a 16-byte boundary and moves by whole chunks, so it needs no
    // realignment. Threads racing for it retry; each chunk goes to exactly one of them.
    const word start = reinterpret_cast<word>(static_region);
    for (;;) {
        const word cursor = load_word(&region_cursor);
        if (cursor - start > region_bytes - chunk_bytes) {
            return nullptr;
        }
        if (compare_and_swap_word(&region_cursor, cursor, cursor + chunk_bytes)) {
            return reinterpret_cast<unsigned char *>(cursor);
        }
    }
}

void carve_chunk(unsigned char *chunk, unsigned size_class) {
    const std::size_t block_bytes = std::size_t{1} << size_class;
    for (std::size_t offset = first_block_offset; offset + block_bytes <= chunk_bytes;
         offset += block_bytes) {
        push(&size_class_stacks[size_class], chunk + offset);
    }
}

} // namespace vuops::detail
