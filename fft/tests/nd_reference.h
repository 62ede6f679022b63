// The multi-dimensional transforms' stated operations, composed in plain test code from the
// one-dimensional reference, so that tests can demand bit-identical results.
#ifndef VORNFFT_TESTS_ND_REFERENCE_H
#define VORNFFT_TESTS_ND_REFERENCE_H

#include <cstddef>
#include <vector>

#include "vornfft.h"

namespace reference {

using Dims = std::vector<int>;

int product(const Dims &dims, std::size_t count);
int product(const Dims &dims);

// One pass per dimension, in order: every column (stride P / d) transformed and written as a
// row, which moves that axis to the end; after all passes the layout is the input's.
std::vector<vorn_fft_complex> nd_transform(const vorn_fft_complex *in, const Dims &dims,
                                           int inverse_flag);

// Rows of the last dimension through the real transform, laid out bin-major, then every bin
// column through the multi-dimensional transform of the other dimensions; and back.
std::vector<vorn_fft_complex> nd_real_forward(const double *time, const Dims &dims);
std::vector<double> nd_real_inverse(const vorn_fft_complex *freq, const Dims &dims);

}  // namespace reference

#endif
