// The one place where transforms choose their stage kernels.
#include "butterflies.h"

namespace vornfft {

const butterfly_set &active_butterflies() { return plain_butterflies; }

void combine_stage(vorn_fft_complex *out, int32_t twiddle_step, const vorn_fft_plan *plan,
                   int32_t m, int32_t p, vorn_fft_complex *scratch) {
    const butterfly_set &kernels = active_butterflies();
    switch (p) {
        case 2: kernels.radix2(out, twiddle_step, plan, m); break;
        case 3: kernels.radix3(out, twiddle_step, plan, m); break;
        case 4: kernels.radix4(out, twiddle_step, plan, m); break;
        case 5: kernels.radix5(out, twiddle_step, plan, m); break;
        default: butterfly_any_radix(out, twiddle_step, plan, m, p, scratch); break;
    }
}

}  // namespace vornfft
