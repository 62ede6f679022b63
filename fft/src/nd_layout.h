// Block layouts of the multi-dimensional plans, their memory needs and supported dimensions.
//
// Every piece of a block starts on a multiple of 8 bytes from the block's start, so that in a
// block from malloc, or in a caller's buffer aligned for doubles, every double is 8-byte aligned
// on every target (32-bit ARM included):
//
//   multi-dimensional complex plan
//     header        the plan's fields, rounded up to a multiple of 8 bytes
//     dim_plans     n pointers to complex plans
//     dim_lengths   n signed 32-bit lengths; these two arrays together are rounded up to a
//                   multiple of 8 bytes
//     scratch       16 * P bytes
//     dimension plans, 264 + 16 * L_i bytes each, dimension 0 first
//
//   multi-dimensional real plan
//     header        the plan's fields, rounded up to a multiple of 8 bytes
//     row plan      the real-input plan of the last length R (its memory need, a multiple of 8)
//     outer plan    the complex plan over the other dimensions (its need, a multiple of 8)
//     scratch       8 * ((R + 2) * O + max(2 * O, R + 2)) bytes
#ifndef VORNFFT_ND_LAYOUT_H
#define VORNFFT_ND_LAYOUT_H

#include <stdint.h>

#include "plan_layout.h"
#include "vornfft.h"

namespace vornfft {

constexpr uint64_t round_up_to_8(uint64_t bytes) { return (bytes + 7u) & ~static_cast<uint64_t>(7u); }

constexpr uint32_t kNdPlanHeaderBytes = static_cast<uint32_t>(round_up_to_8(sizeof(vorn_fftnd_plan)));
constexpr uint32_t kNdRealPlanHeaderBytes =
    static_cast<uint32_t>(round_up_to_8(sizeof(vorn_fftndr_plan)));

// Bytes of the two arrays that follow a complex plan's header, padding included.
inline uint64_t nd_arrays_bytes(int32_t dim_count) {
    return round_up_to_8(static_cast<uint64_t>(dim_count) *
                         (sizeof(vorn_fft_plan *) + sizeof(int32_t)));
}

// Point count and memory need of a multi-dimensional complex plan over `dim_count` lengths.
// False when the dimensions are not supported: a negative count, a null list with a positive
// count, a length below 1, a point count above INT32_MAX or a need above UINT32_MAX.
bool nd_plan_need(const int32_t *lengths, int32_t dim_count, int32_t *point_count,
                  uint32_t *need);

// Builds a multi-dimensional complex plan in `block`, which holds at least `need` bytes as
// nd_plan_need computed them, and runs the layout self-check.
vorn_fftnd_plan *build_nd_plan(void *block, const int32_t *lengths, int32_t dim_count,
                               int32_t point_count, int32_t inverse_flag, uint32_t need);

// Writes the message of a failed layout self-check to standard error.
void report_layout_miscalculation();

// The largest radix that the general kernel serves in any dimension plan, or 0 when none.
int32_t nd_largest_general_radix(const vorn_fftnd_plan *plan);

// vorn_fftnd on non-null arguments with the caller's general-kernel scratch, which has room for
// nd_largest_general_radix(plan): allocates nothing, so it cannot fail.
void run_nd_with(vorn_fftnd_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                 vorn_fft_complex *general);

}  // namespace vornfft

#endif
