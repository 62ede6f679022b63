// The per-bin arithmetic of the real-input transforms: the split of a half-length complex
// spectrum into the bins of a real signal's spectrum, and the merge that undoes it.
//
// Every bin goes through exactly the same double operations, in the same order, whichever kernel
// path is active: the vectorised steps run two (SSE2) or four (AVX2, AVX-512) bins side by side,
// each lane performing the plain step of its own bin, and the plain steps finish the bins around
// the middle. Their output is identical to the plain path's bit for bit, which the tests check
// path by path.
#ifndef VORNFFT_REAL_SPLIT_H
#define VORNFFT_REAL_SPLIT_H

#include <stdint.h>

#include "kernel_paths.h"
#include "vornfft.h"

namespace vornfft {

// From Z, the complex transform of the m = N/2 values that the N real samples make, writes bins
// 0 ... m of the real spectrum into freq, using the plan's floor(m/2) split twiddles. Z and freq
// are either one array (every step reads its bins before it writes them) or do not overlap.
void split_half_spectrum(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq);

// From bins 0 ... m of a real spectrum, writes the m values whose complex transform (with an
// inverse plan) gives the N real samples. freq and spectrum do not overlap.
void merge_half_spectrum(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum);

#if defined(VORNFFT_HAS_X86_PATHS)
// The AVX2 steps (simd/real_split_avx2.cpp; the processor must have AVX2): the split's or the
// merge's steps k = 1, 2, ... four at a time, while the eight bins of four steps are all
// distinct, and for m a multiple of 8 also the last four, which meet at the middle bin. Return
// the first step not done, which the plain steps take from there.
int32_t split_steps_avx2(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq);
int32_t merge_steps_avx2(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum);
#endif

#if defined(VORNFFT_HAS_NEON_PATH)
// The NEON steps (simd/real_split_neon.cpp): the split's or the merge's steps k = 1, 2, ... two at
// a time, while the four bins of two steps are all distinct. Return the first step not done.
int32_t split_steps_neon(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq);
int32_t merge_steps_neon(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum);
#endif

}  // namespace vornfft

#endif
