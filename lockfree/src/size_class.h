// The size class of a request: the smallest k with 2^k >= size + header, which is the bit
// length of size + header - 1.
#ifndef VUOPS_SIZE_CLASS_H
#define VUOPS_SIZE_CLASS_H

#include <cstddef>

#include "allocator_layout.h"

namespace vuops::detail {

// Valid for size <= largest_request; yields 2 to 16 with 32-bit words, 3 to 16 with 64-bit
// words. A shift cascade and a table of the bit lengths of 0 to 15, with no processor-specific
// bit-scan instruction.
constexpr unsigned size_class_of(std::size_t size) {
    constexpr unsigned char bit_length[16] = {0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4};
    std::size_t rest = size + header_bytes - 1;  // below 2^16
    unsigned length = 0;
    if (rest >= 256) {
        rest >>= 8;
        length += 8;
    }
    if (rest >= 16) {
        rest >>= 4;
        length += 4;
    }
    return length + bit_length[rest];
}

static_assert(size_class_of(largest_request) == 16, "the largest request maps to class 16");

} // namespace vuops::detail

#endif
