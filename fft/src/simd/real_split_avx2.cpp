// The real-input split and merge on the AVX2 path (without FMA): four bins k ... k + 3 side by
// side with their mirrors m - k ... m - k - 3, real parts in one register and imaginary parts in
// another, so that each lane performs the plain step of its own bin, operation for operation and
// with the operands in the same order. Unpacking, half swaps, sign flips and stores move bits
// without rounding.
//
// This file alone is compiled for AVX2 (see fft/CMakeLists.txt), and everything in it but the
// two entry points is private to it, so the linker cannot pick code built for AVX2 for another
// path.
#include "real_split.h"

#if defined(VORNFFT_HAS_X86_PATHS)
#include <immintrin.h>

namespace vornfft {
namespace {

// Four bins as their real and imaginary parts. Lanes 0, 1, 2, 3 hold bins 0, 2, 1, 3 of the four
// (the order unpacking two registers of two samples gives); both sides of a step use that order,
// so lane i of the mirror side is the mirror of lane i.
struct four_bins {
    __m256d re, im;
};

// (x2, x3, x0, x1) from (x0, x1, x2, x3).
inline __m256d swap_halves(__m256d x) { return _mm256_permute2f128_pd(x, x, 1); }

// p[0], p[1], p[2], p[3].
inline four_bins load_up(const vorn_fft_complex *p) {
    const __m256d x = _mm256_loadu_pd(&p[0].re);
    const __m256d y = _mm256_loadu_pd(&p[2].re);
    return four_bins{_mm256_unpacklo_pd(x, y), _mm256_unpackhi_pd(x, y)};
}

// p[0], p[-1], p[-2], p[-3]: unpacked as p[-1], p[-3], p[0], p[-2], then the halves swapped.
inline four_bins load_down(const vorn_fft_complex *p) {
    const __m256d x = _mm256_loadu_pd(&p[-1].re);
    const __m256d y = _mm256_loadu_pd(&p[-3].re);
    return four_bins{swap_halves(_mm256_unpacklo_pd(x, y)),
                     swap_halves(_mm256_unpackhi_pd(x, y))};
}

inline void store_up(four_bins b, vorn_fft_complex *p) {
    _mm256_storeu_pd(&p[0].re, _mm256_unpacklo_pd(b.re, b.im));
    _mm256_storeu_pd(&p[2].re, _mm256_unpackhi_pd(b.re, b.im));
}

inline void store_down(four_bins b, vorn_fft_complex *p) {
    const __m256d re = swap_halves(b.re);
    const __m256d im = swap_halves(b.im);
    _mm256_storeu_pd(&p[-1].re, _mm256_unpacklo_pd(re, im));
    _mm256_storeu_pd(&p[-3].re, _mm256_unpackhi_pd(re, im));
}

// x * w = (x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re) per lane.
inline four_bins multiply(four_bins x, four_bins w) {
    return four_bins{_mm256_sub_pd(_mm256_mul_pd(x.re, w.re), _mm256_mul_pd(x.im, w.im)),
                     _mm256_add_pd(_mm256_mul_pd(x.re, w.im), _mm256_mul_pd(x.im, w.re))};
}

// What a split step and a merge step both start from, for bins k ... k + 3 of x: the sum
// x[k] + conj(x[m - k]) and the product (x[k] - conj(x[m - k])) * split[k - 1], per lane.
struct sum_and_product {
    four_bins sum, product;
};

inline sum_and_product mirror_terms(const vorn_fft_complex *x, const vorn_fft_complex *split,
                                    int32_t k, int32_t m) {
    const four_bins a = load_up(x + k);
    four_bins b = load_down(x + (m - k));
    b.im = _mm256_xor_pd(b.im, _mm256_set1_pd(-0.0));
    const four_bins sum{_mm256_add_pd(a.re, b.re), _mm256_add_pd(a.im, b.im)};
    const four_bins difference{_mm256_sub_pd(a.re, b.re), _mm256_sub_pd(a.im, b.im)};
    return {sum, multiply(difference, load_up(split + (k - 1)))};
}

}  // namespace

// The steps run while their eight bins are distinct, and for m a multiple of 8 once more at
// k = m/2 - 3, whose last up bin and last mirror bin are both the middle one, m/2: each lane
// computes the plain middle step there, and the mirror side is stored after the up side, so the
// middle bin keeps the plain steps' second write.
int32_t split_steps_avx2(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq) {
    const __m256d half = _mm256_set1_pd(0.5);
    int32_t k = 1;
    for (; 2 * k + 6 <= m; k += 4) {
        const sum_and_product terms = mirror_terms(Z, split, k, m);
        const four_bins &f1 = terms.sum;
        const four_bins &t = terms.product;
        store_up(four_bins{_mm256_mul_pd(_mm256_add_pd(f1.re, t.re), half),
                           _mm256_mul_pd(_mm256_add_pd(f1.im, t.im), half)},
                 freq + k);
        store_down(four_bins{_mm256_mul_pd(_mm256_sub_pd(f1.re, t.re), half),
                             _mm256_mul_pd(_mm256_sub_pd(t.im, f1.im), half)},
                   freq + (m - k));
    }
    return k;
}

int32_t merge_steps_avx2(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum) {
    const __m256d minus_one = _mm256_set1_pd(-1.0);
    int32_t k = 1;
    for (; 2 * k + 6 <= m; k += 4) {
        const sum_and_product terms = mirror_terms(freq, split, k, m);
        const four_bins &e = terms.sum;
        const four_bins &d = terms.product;
        store_up(four_bins{_mm256_add_pd(e.re, d.re), _mm256_add_pd(e.im, d.im)}, spectrum + k);
        store_down(four_bins{_mm256_sub_pd(e.re, d.re),
                             _mm256_mul_pd(_mm256_sub_pd(e.im, d.im), minus_one)},
                   spectrum + (m - k));
    }
    return k;
}

}  // namespace vornfft
#endif
