// The real-input split and merge on the NEON path of 64-bit ARM: two bins k and k + 1 side by
// side with their mirrors m - k and m - k - 1, real parts in one register and imaginary parts in
// another, so that each lane performs the plain step of its own bin, operation for operation and
// with the operands in the same order (the sources are compiled without contraction, so no
// product and sum fuse). De-interleaving loads, lane swaps, negations and stores move bits
// without rounding.
//
// NEON is part of every 64-bit ARM processor, so this file needs no compiler option of its own.
#include "real_split.h"

#if defined(VORNFFT_HAS_NEON_PATH)
#include <arm_neon.h>

namespace vornfft {
namespace {

// Two bins as their real and imaginary parts, the bin of lane 0 first.
struct two_bins {
    float64x2_t re, im;
};

// (x1, x0) from (x0, x1).
inline float64x2_t swap_lanes(float64x2_t x) { return vextq_f64(x, x, 1); }

// p[0], p[1].
inline two_bins load_up(const vorn_fft_complex *p) {
    const float64x2x2_t parts = vld2q_f64(&p[0].re);
    return two_bins{parts.val[0], parts.val[1]};
}

// p[0], p[-1]: loaded as p[-1], p[0], then the lanes swapped.
inline two_bins load_down(const vorn_fft_complex *p) {
    const float64x2x2_t parts = vld2q_f64(&p[-1].re);
    return two_bins{swap_lanes(parts.val[0]), swap_lanes(parts.val[1])};
}

inline void store_up(two_bins b, vorn_fft_complex *p) {
    vst2q_f64(&p[0].re, float64x2x2_t{{b.re, b.im}});
}

inline void store_down(two_bins b, vorn_fft_complex *p) {
    vst2q_f64(&p[-1].re, float64x2x2_t{{swap_lanes(b.re), swap_lanes(b.im)}});
}

// x * w = (x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re) per lane.
inline two_bins multiply(two_bins x, two_bins w) {
    return two_bins{vsubq_f64(vmulq_f64(x.re, w.re), vmulq_f64(x.im, w.im)),
                    vaddq_f64(vmulq_f64(x.re, w.im), vmulq_f64(x.im, w.re))};
}

// What a split step and a merge step both start from, for bins k and k + 1 of x: the sum
// x[k] + conj(x[m - k]) and the product (x[k] - conj(x[m - k])) * split[k - 1], per lane.
struct sum_and_product {
    two_bins sum, product;
};

inline sum_and_product mirror_terms(const vorn_fft_complex *x, const vorn_fft_complex *split,
                                    int32_t k, int32_t m) {
    const two_bins a = load_up(x + k);
    two_bins b = load_down(x + (m - k));
    b.im = vnegq_f64(b.im);
    const two_bins sum{vaddq_f64(a.re, b.re), vaddq_f64(a.im, b.im)};
    const two_bins difference{vsubq_f64(a.re, b.re), vsubq_f64(a.im, b.im)};
    return {sum, multiply(difference, load_up(split + (k - 1)))};
}

}  // namespace

int32_t split_steps_neon(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq) {
    const float64x2_t half = vdupq_n_f64(0.5);
    int32_t k = 1;
    for (; 2 * k + 2 < m; k += 2) {
        const sum_and_product terms = mirror_terms(Z, split, k, m);
        const two_bins &f1 = terms.sum;
        const two_bins &t = terms.product;
        store_up(two_bins{vmulq_f64(vaddq_f64(f1.re, t.re), half),
                          vmulq_f64(vaddq_f64(f1.im, t.im), half)},
                 freq + k);
        store_down(two_bins{vmulq_f64(vsubq_f64(f1.re, t.re), half),
                            vmulq_f64(vsubq_f64(t.im, f1.im), half)},
                   freq + (m - k));
    }
    return k;
}

int32_t merge_steps_neon(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum) {
    const float64x2_t minus_one = vdupq_n_f64(-1.0);
    int32_t k = 1;
    for (; 2 * k + 2 < m; k += 2) {
        const sum_and_product terms = mirror_terms(freq, split, k, m);
        const two_bins &e = terms.sum;
        const two_bins &d = terms.product;
        store_up(two_bins{vaddq_f64(e.re, d.re), vaddq_f64(e.im, d.im)}, spectrum + k);
        store_down(two_bins{vsubq_f64(e.re, d.re),
                            vmulq_f64(vsubq_f64(e.im, d.im), minus_one)},
                   spectrum + (m - k));
    }
    return k;
}

}  // namespace vornfft
#endif
