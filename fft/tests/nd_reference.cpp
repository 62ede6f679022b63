/*
 * Composes multi-dimensional complex and real transforms from one-dimensional reference calls, one
 * axis at a time. The real forward path does the last axis first and the outer axes after it; the
 * real inverse undoes them in the opposite order. In between, both keep a bin-major block, so that
 * the outer values of one bin lie side by side and nd_transform can read them as a plain array.
 */
#include "nd_reference.h"

#include <algorithm>
#include <utility>

#include "reference_fft.h"

namespace reference {

using C = vorn_fft_complex;

int product(const Dims &dims, std::size_t count) {
    int p = 1;
    for (std::size_t i = 0; i < count; ++i) p *= dims[i];
    return p;
}
int product(const Dims &dims) { return product(dims, dims.size()); }

// With empty dims the product is 1 and no pass runs, so the single value comes back unchanged. The
// real transforms rely on this when dims has one entry.
std::vector<C> nd_transform(const C *in, const Dims &dims, int inverse_flag) {
    const int points = product(dims);
    std::vector<C> source(in, in + points), destination(points);
    for (int d : dims) {
        // For dims {2, 3} the first pass reads elements k and k + 3 and writes three rows of 2;
        // the second reads k, k + 2 and k + 4 and writes two rows of 3.
        const int stride = points / d;
        for (int k = 0; k < stride; ++k) {
            const std::vector<C> column = transform(source.data() + k, d, inverse_flag, stride);
            std::copy(column.begin(), column.end(), destination.begin() + static_cast<long>(k) * d);
        }
        std::swap(source, destination);
    }
    return source;
}

std::vector<C> nd_real_forward(const double *time, const Dims &dims) {
    const int R = dims.back();
    const Dims outer(dims.begin(), dims.end() - 1);
    const int O = product(outer);
    const int B = R / 2 + 1;
    std::vector<C> bin_major(static_cast<size_t>(B) * O);
    for (int i = 0; i < O; ++i) {
        const std::vector<C> row = real_forward(time + static_cast<long>(i) * R, R);
        for (int k = 0; k < B; ++k) bin_major[i + static_cast<size_t>(k) * O] = row[k];
    }
    std::vector<C> freq(static_cast<size_t>(O) * B);
    for (int k = 0; k < B; ++k) {
        const std::vector<C> column = nd_transform(bin_major.data() + static_cast<long>(k) * O, outer, 0);
        for (int i = 0; i < O; ++i) freq[k + static_cast<size_t>(i) * B] = column[i];
    }
    return freq;
}

std::vector<double> nd_real_inverse(const C *freq, const Dims &dims) {
    const int R = dims.back();
    const Dims outer(dims.begin(), dims.end() - 1);
    const int O = product(outer);
    const int B = R / 2 + 1;
    std::vector<C> bin_major(static_cast<size_t>(B) * O);
    for (int k = 0; k < B; ++k) {
        std::vector<C> column(O);
        for (int i = 0; i < O; ++i) column[i] = freq[k + static_cast<size_t>(i) * B];
        const std::vector<C> done = nd_transform(column.data(), outer, 1);
        std::copy(done.begin(), done.end(), bin_major.begin() + static_cast<long>(k) * O);
    }
    std::vector<double> time(static_cast<size_t>(O) * R);
    for (int i = 0; i < O; ++i) {
        std::vector<C> row(B);
        for (int k = 0; k < B; ++k) row[k] = bin_major[i + static_cast<size_t>(k) * O];
        // R has to be passed along with the row, since R = 4 and R = 5 both have B = 3.
        const std::vector<double> samples = real_inverse(row.data(), R);
        std::copy(samples.begin(), samples.end(), time.begin() + static_cast<long>(i) * R);
    }
    return time;
}

}  // namespace reference
