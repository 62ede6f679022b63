// A second, deliberately plain rendering of the transforms' stated operations, written apart
// from the library, so that tests can demand bit-identical results.
#ifndef VORNFFT_TESTS_REFERENCE_FFT_H
#define VORNFFT_TESTS_REFERENCE_FFT_H

#include <utility>
#include <vector>

#include "vornfft.h"

namespace reference {

using Stage = std::pair<int, int>;  // (radix, sub_length)

std::vector<Stage> stages(int length);
// The twiddles of the library's complex plan, and the split twiddles of its real plan of N points.
std::vector<vorn_fft_complex> twiddles(int length, int inverse_flag);
std::vector<vorn_fft_complex> split_twiddles(int N, int inverse_flag);
// Complex transform of the `length` samples in[0], in[stride], ...
std::vector<vorn_fft_complex> transform(const vorn_fft_complex *in, int length,
                                        int inverse_flag, int stride);
// Real transforms of N = 2m samples: bins 0 ... m, and back.
std::vector<vorn_fft_complex> real_forward(const double *time, int N);
std::vector<double> real_inverse(const vorn_fft_complex *freq, int N);

}  // namespace reference

#endif
