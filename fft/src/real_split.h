// The per-bin arithmetic of the real-input transforms: the split of a half-length complex
// spectrum into the bins of a real signal's spectrum, and the merge that undoes it.
#ifndef VORNFFT_REAL_SPLIT_H
#define VORNFFT_REAL_SPLIT_H

#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

// From Z, the complex transform of the m = N/2 values that the N real samples make, writes bins
// 0 ... m of the real spectrum into freq, using the plan's floor(m/2) split twiddles. Z and freq
// do not overlap.
void split_half_spectrum(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq);

// From bins 0 ... m of a real spectrum, writes the m values whose complex transform (with an
// inverse plan) gives the N real samples. freq and spectrum do not overlap.
void merge_half_spectrum(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum);

}  // namespace vornfft

#endif
