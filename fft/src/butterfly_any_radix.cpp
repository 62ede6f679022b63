// The general kernel, for every radix without a dedicated one (7, 11, 13, ... and 1).
#include "butterflies.h"

namespace vornfft {

// For each position u the p entries are gathered into scratch; output q1 (index k) is then the
// sum over q of scratch[q] * twiddle_table[q * twiddle_step * k mod N], accumulated in
// increasing q starting from scratch[0], real and imaginary parts added separately. The table
// index advances by twiddle_step * k per term and wraps with one subtraction, since
// twiddle_step * k < N.
void butterfly_any_radix(vorn_fft_complex *out, int32_t twiddle_step, const vorn_fft_plan *plan,
                         int32_t m, int32_t p, vorn_fft_complex *scratch) {
    const int64_t N = plan->length;
    const vorn_fft_complex *table = plan->twiddle_table;
    for (int32_t u = 0; u < m; ++u) {
        for (int32_t q = 0; q < p; ++q) scratch[q] = out[u + static_cast<ptrdiff_t>(q) * m];
        for (int32_t q1 = 0; q1 < p; ++q1) {
            const int64_t k = u + static_cast<int64_t>(q1) * m;
            const int64_t advance = static_cast<int64_t>(twiddle_step) * k;
            double re = scratch[0].re;
            double im = scratch[0].im;
            int64_t t = 0;
            for (int32_t q = 1; q < p; ++q) {
                t += advance;
                if (t >= N) t -= N;
                const vorn_fft_complex s = scratch[q];
                const vorn_fft_complex w = table[t];
                re = re + (s.re * w.re - s.im * w.im);
                im = im + (s.re * w.im + s.im * w.re);
            }
            out[k].re = re;
            out[k].im = im;
        }
    }
}

}  // namespace vornfft
