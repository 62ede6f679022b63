// The plain steps, the SSE2 steps (two bins side by side, real parts in one register and
// imaginary parts in another, so each lane performs the plain sequence of its own bin) and the
// choice of steps by kernel path (the NEON steps, alike, are in simd/real_split_neon.cpp). Unpacking, sign flips and stores move bits without rounding.
// SSE2 is part of every x86_64 processor and of every 32-bit x86 build (which computes doubles
// with it), so this file uses it without a compiler option of its own.
#include "real_split.h"

#include "complex_math.h"

#if defined(VORNFFT_HAS_X86_PATHS)
#include <emmintrin.h>
#endif

namespace vornfft {
namespace {

// a = Z[k], b = conj(Z[m - k]); f1 = a + b, f2 = a - b, t = f2 * W; then freq[k] and, second,
// freq[m - k].
inline void split_bin(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                      int32_t k, vorn_fft_complex *freq) {
    const vorn_fft_complex a = Z[k];
    const vorn_fft_complex b{Z[m - k].re, -Z[m - k].im};
    const vorn_fft_complex f1 = cadd(a, b);
    const vorn_fft_complex f2 = csub(a, b);
    const vorn_fft_complex t = cmul(f2, split[k - 1]);
    freq[k] = vorn_fft_complex{(f1.re + t.re) * 0.5, (f1.im + t.im) * 0.5};
    // For even m the last step has k == m - k, and this second write is the one that stays.
    freq[m - k] = vorn_fft_complex{(f1.re - t.re) * 0.5, (t.im - f1.im) * 0.5};
}

// a = freq[k], b = conj(freq[m - k]); e = a + b, d = (a - b) * W; spectrum[k] = e + d, then
// spectrum[m - k] = conj(e - d), the conjugate taken as a product with -1.0.
inline void merge_bin(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                      int32_t k, vorn_fft_complex *spectrum) {
    const vorn_fft_complex a = freq[k];
    const vorn_fft_complex b{freq[m - k].re, -freq[m - k].im};
    const vorn_fft_complex e = cadd(a, b);
    const vorn_fft_complex d = cmul(csub(a, b), split[k - 1]);
    spectrum[k] = cadd(e, d);
    vorn_fft_complex mirrored = csub(e, d);
    mirrored.im = mirrored.im * -1.0;
    spectrum[m - k] = mirrored;
}

#if defined(VORNFFT_HAS_X86_PATHS)
// Bins k and k + 1 as (re, re) and (im, im) pairs, and their mirrors m - k and m - k - 1 likewise.
struct bin_pair {
    __m128d re, im;
};

inline bin_pair load_pair(const vorn_fft_complex *first, const vorn_fft_complex *second) {
    const __m128d x = _mm_loadu_pd(&first->re);
    const __m128d y = _mm_loadu_pd(&second->re);
    return bin_pair{_mm_unpacklo_pd(x, y), _mm_unpackhi_pd(x, y)};
}

inline void store_pair(bin_pair p, vorn_fft_complex *first, vorn_fft_complex *second) {
    _mm_storeu_pd(&first->re, _mm_unpacklo_pd(p.re, p.im));
    _mm_storeu_pd(&second->re, _mm_unpackhi_pd(p.re, p.im));
}

// The complex product x * w = (x.re * w.re - x.im * w.im, x.re * w.im + x.im * w.re) per lane.
inline bin_pair multiply(bin_pair x, bin_pair w) {
    return bin_pair{_mm_sub_pd(_mm_mul_pd(x.re, w.re), _mm_mul_pd(x.im, w.im)),
                    _mm_add_pd(_mm_mul_pd(x.re, w.im), _mm_mul_pd(x.im, w.re))};
}

// Bins k and k + 1 and their mirrors, all four distinct (2k + 2 < m).
inline void split_two_bins(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                           int32_t k, vorn_fft_complex *freq) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d half = _mm_set1_pd(0.5);
    const bin_pair a = load_pair(Z + k, Z + k + 1);
    bin_pair b = load_pair(Z + m - k, Z + m - k - 1);
    b.im = _mm_xor_pd(b.im, sign);
    const bin_pair f1{_mm_add_pd(a.re, b.re), _mm_add_pd(a.im, b.im)};
    const bin_pair f2{_mm_sub_pd(a.re, b.re), _mm_sub_pd(a.im, b.im)};
    const bin_pair t = multiply(f2, load_pair(split + k - 1, split + k));
    store_pair(bin_pair{_mm_mul_pd(_mm_add_pd(f1.re, t.re), half),
                        _mm_mul_pd(_mm_add_pd(f1.im, t.im), half)},
               freq + k, freq + k + 1);
    store_pair(bin_pair{_mm_mul_pd(_mm_sub_pd(f1.re, t.re), half),
                        _mm_mul_pd(_mm_sub_pd(t.im, f1.im), half)},
               freq + m - k, freq + m - k - 1);
}

inline void merge_two_bins(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                           int32_t k, vorn_fft_complex *spectrum) {
    const __m128d sign = _mm_set1_pd(-0.0);
    const __m128d minus_one = _mm_set1_pd(-1.0);
    const bin_pair a = load_pair(freq + k, freq + k + 1);
    bin_pair b = load_pair(freq + m - k, freq + m - k - 1);
    b.im = _mm_xor_pd(b.im, sign);
    const bin_pair e{_mm_add_pd(a.re, b.re), _mm_add_pd(a.im, b.im)};
    const bin_pair x{_mm_sub_pd(a.re, b.re), _mm_sub_pd(a.im, b.im)};
    const bin_pair d = multiply(x, load_pair(split + k - 1, split + k));
    store_pair(bin_pair{_mm_add_pd(e.re, d.re), _mm_add_pd(e.im, d.im)}, spectrum + k,
               spectrum + k + 1);
    store_pair(bin_pair{_mm_sub_pd(e.re, d.re), _mm_mul_pd(_mm_sub_pd(e.im, d.im), minus_one)},
               spectrum + m - k, spectrum + m - k - 1);
}

// The split's steps k = 1, 2, ... two at a time while the four bins of two steps are all
// distinct; returns the first step not done.
int32_t split_steps_sse2(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq) {
    int32_t k = 1;
    for (; 2 * k + 2 < m; k += 2) split_two_bins(Z, split, m, k, freq);
    return k;
}

int32_t merge_steps_sse2(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum) {
    int32_t k = 1;
    for (; 2 * k + 2 < m; k += 2) merge_two_bins(freq, split, m, k, spectrum);
    return k;
}

// How many bins the active path's steps take at once: 4 on the AVX2 path and on the AVX-512 path
// where the processor has AVX2 (every AVX-512 processor made so far has), 2 on the SSE2 path, 1
// (the plain steps alone) on the plain path. Other processors run the plain steps alone.
int bins_per_step() {
    switch (active_kernel_path()) {
        case kernel_path::avx2: return 4;
        case kernel_path::avx512: return kernel_path_available(kernel_path::avx2) ? 4 : 2;
        case kernel_path::sse2: return 2;
        default: return 1;
    }
}
#endif

}  // namespace

// Steps strictly below the middle write distinct bins, so their order does not matter; the middle
// steps, where k and m - k meet, go through the plain steps in order.
void split_half_spectrum(const vorn_fft_complex *Z, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *freq) {
    const vorn_fft_complex z0 = Z[0];
    freq[0] = vorn_fft_complex{z0.re + z0.im, 0.0};
    freq[m] = vorn_fft_complex{z0.re - z0.im, 0.0};
    int32_t k = 1;
#if defined(VORNFFT_HAS_X86_PATHS)
    switch (bins_per_step()) {
        case 4: k = split_steps_avx2(Z, split, m, freq); break;
        case 2: k = split_steps_sse2(Z, split, m, freq); break;
        default: break;
    }
#elif defined(VORNFFT_HAS_NEON_PATH)
    if (active_kernel_path() == kernel_path::neon) k = split_steps_neon(Z, split, m, freq);
#endif
    for (; k <= m / 2; ++k) split_bin(Z, split, m, k, freq);
}

void merge_half_spectrum(const vorn_fft_complex *freq, const vorn_fft_complex *split, int32_t m,
                         vorn_fft_complex *spectrum) {
    spectrum[0] = vorn_fft_complex{freq[0].re + freq[m].re, freq[0].re - freq[m].re};
    int32_t k = 1;
#if defined(VORNFFT_HAS_X86_PATHS)
    switch (bins_per_step()) {
        case 4: k = merge_steps_avx2(freq, split, m, spectrum); break;
        case 2: k = merge_steps_sse2(freq, split, m, spectrum); break;
        default: break;
    }
#elif defined(VORNFFT_HAS_NEON_PATH)
    if (active_kernel_path() == kernel_path::neon) k = merge_steps_neon(freq, split, m, spectrum);
#endif
    for (; k <= m / 2; ++k) merge_bin(freq, split, m, k, spectrum);
}

}  // namespace vornfft
