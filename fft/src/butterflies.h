// The stage kernels: each combines the p sub-transforms of one stage, in place, over the block
// out[0] ... out[p * m - 1], reading the plan's twiddle table with the stage's twiddle step.
//
// The plain kernels are the reference: every faster variant must give bit-identical output.
// fft_recurse (the plain path) reaches them only through combine_stage(); the vectorised paths
// (simd/) have their own kernels, and execute_job() (kernel_paths.h) chooses the path.
#ifndef VORNFFT_BUTTERFLIES_H
#define VORNFFT_BUTTERFLIES_H

#include <stddef.h>
#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

using butterfly_fn = void (*)(vorn_fft_complex *out, int32_t twiddle_step,
                              const vorn_fft_plan *plan, int32_t m);

struct butterfly_set {
    butterfly_fn radix2;
    butterfly_fn radix3;
    butterfly_fn radix4;
    butterfly_fn radix5;
};

void butterfly_radix2_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m);
void butterfly_radix3_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m);
void butterfly_radix4_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m);
void butterfly_radix5_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m);

// The general kernel for any radix p. `scratch` holds at least p samples; the caller obtains it
// before the transform writes anything, so this kernel cannot fail.
void butterfly_any_radix(vorn_fft_complex *out, int32_t twiddle_step, const vorn_fft_plan *plan,
                         int32_t m, int32_t p, vorn_fft_complex *scratch);

// The plain kernel set.
extern const butterfly_set plain_butterflies;

// The kernel set that transforms use.
const butterfly_set &active_butterflies();

// Combines one stage of radix p: radices 2 to 5 with their dedicated kernels, any other radix
// with the general kernel.
void combine_stage(vorn_fft_complex *out, int32_t twiddle_step, const vorn_fft_plan *plan,
                   int32_t m, int32_t p, vorn_fft_complex *scratch);

// Radices the general kernel serves with scratch on the stack of the transform call; larger ones
// need a heap block.
constexpr int32_t kStackScratchSamples = 32;

inline bool has_dedicated_kernel(int32_t radix) { return radix >= 2 && radix <= 5; }

}  // namespace vornfft

#endif
