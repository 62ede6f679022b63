// Running a complex plan, for the library's own callers that need to know whether it ran.
#ifndef VORNFFT_EXECUTE_H
#define VORNFFT_EXECUTE_H

#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

// vorn_fft_stride that reports its outcome: true when out holds the transform, false when the
// transform did not run (null arguments, an unusable plan, or memory it needed could not be had);
// out is then exactly as it was.
bool run_transform(const vorn_fft_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                   int32_t input_stride);

}  // namespace vornfft

#endif
