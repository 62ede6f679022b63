// Sizes of the plan blocks, the supported length ranges and the shared sizing protocol.
#ifndef VORNFFT_PLAN_LAYOUT_H
#define VORNFFT_PLAN_LAYOUT_H

#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

// Fixed part of a complex plan: length and direction (8 bytes) and the stage list (256 bytes).
constexpr uint32_t kComplexPlanHeaderBytes = 264;
static_assert(sizeof(vorn_fft_plan) == kComplexPlanHeaderBytes, "complex plan header layout");
static_assert(sizeof(vorn_fft_complex) == 16, "complex sample layout");

// The header of a real plan, rounded up so that the doubles behind it are 8-byte aligned even
// where pointers are 4 bytes wide.
constexpr uint32_t kRealPlanHeaderBytes = (sizeof(vorn_fftr_plan) + 7u) & ~7u;

// Memory needs in 64 bits, so that callers can tell which ones fit the 32-bit byte count.
inline uint64_t complex_plan_need(int32_t length) {
    return kComplexPlanHeaderBytes + 16u * static_cast<uint64_t>(length);
}
inline uint64_t real_plan_need(int32_t half_length) {
    const uint64_t m = static_cast<uint64_t>(half_length);
    return kRealPlanHeaderBytes + complex_plan_need(half_length) + 16u * ((3u * m) / 2u);
}
inline bool fits_byte_count(uint64_t bytes) { return bytes <= UINT32_MAX; }

// Sizing protocol: without a byte count the block comes from allocate() and the buffer is
// ignored; with one, the caller's buffer is used when it is present and large enough, and the
// need is written to the count either way. Returns the block to build in, or null.
void *obtain_plan_block(uint32_t need, void *buffer, uint32_t *buffer_size);

// Fills a complex plan of a supported length in place: header, twiddle table, stage list.
void build_complex_plan(vorn_fft_plan *plan, int32_t length, int32_t inverse_flag);

}  // namespace vornfft

#endif
