// Sizes of the allocator's region, chunks, blocks and size classes.
//
// Everything follows from the word width W: the block header is one word, the caller's
// memory starts right after it, and a chunk's first block starts 16 - W bytes in, so that
// the pointer handed out for block i is chunk start + 16 + i * 2^k on every target
// (12-byte prefix and 4-byte header with 32-bit words, 8 and 8 with 64-bit words).
#ifndef VUOPS_ALLOCATOR_LAYOUT_H
#define VUOPS_ALLOCATOR_LAYOUT_H

#include <cstddef>

#include "word_access.h"

namespace vuops::detail {

inline constexpr std::size_t header_bytes = sizeof(word);
inline constexpr std::size_t chunk_bytes = std::size_t{1} << 16;
inline constexpr std::size_t chunk_count = 34;
inline constexpr std::size_t region_bytes = chunk_count * chunk_bytes;
inline constexpr std::size_t region_alignment = 16;
inline constexpr std::size_t first_block_offset = region_alignment - header_bytes;

// Requests above this bound would not fit in a chunk next to their header.
inline constexpr std::size_t largest_request = chunk_bytes - header_bytes;

// Classes 0 to 16 each have a stack, and VU_free accepts all of them. Class 16 blocks are as
// large as a chunk, which cannot hold one after its prefix, so 15 is the largest class served.
inline constexpr unsigned class_count = 17;
inline constexpr unsigned largest_served_class = 15;

static_assert(first_block_offset + header_bytes == region_alignment,
              "handed-out pointers of blocks of 16 bytes and more are 16-byte aligned");
static_assert(chunk_bytes % region_alignment == 0, "every chunk starts 16-byte aligned");
static_assert(first_block_offset + (std::size_t{1} << largest_served_class) <= chunk_bytes,
              "a chunk holds at least one block of the largest class served");
static_assert(first_block_offset + (std::size_t{1} << (class_count - 1)) > chunk_bytes,
              "a chunk holds no block of class 16");

// Number of blocks of class k that one chunk holds.
constexpr std::size_t blocks_per_chunk(unsigned size_class) {
    return (chunk_bytes - first_block_offset) >> size_class;
}

} // namespace vuops::detail

#endif
