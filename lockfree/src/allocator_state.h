// The allocator's process-wide state. All of it is static data with constant initial values,
// ready when the library is loaded without any start-up code.
#ifndef VUOPS_ALLOCATOR_STATE_H
#define VUOPS_ALLOCATOR_STATE_H

#include "allocator_layout.h"
#include "vuops.h"

namespace vuops::detail {

// The only memory ever handed out, claimed chunk by chunk in ascending address order.
alignas(region_alignment) extern unsigned char static_region[region_bytes];

// First byte of static_region not yet claimed; only ever grows, one chunk at a time.
extern void *region_cursor;

// The free blocks of each class; empty (all zero) at load.
extern VU_stack_anchor size_class_stacks[class_count];

// Claims the next unclaimed chunk for the caller alone; null once all chunks are claimed.
unsigned char *claim_chunk();

// Pushes every block of class k that fits in the chunk onto that class's stack, lowest
// address first, so that the highest block is the first one handed out.
void carve_chunk(unsigned char *chunk, unsigned size_class);

} // namespace vuops::detail

#endif
