// Real-input transforms of even length N = 2m, through one complex transform of length m.
#include <math.h>

#include "complex_math.h"
#include "execute.h"
#include "plan_layout.h"

namespace vornfft {
namespace {

// Split twiddle k - 1, for k = 1 ... floor(m/2), is (cos phi, sin phi) with
// phi = (k/m + 0.5) * (double nearest -pi), times -1.0 for an inverse plan.
void fill_split_twiddles(vorn_fft_complex *split, int32_t m, int32_t inverse_flag) {
    const double minus_pi = -3.141592653589793;
    for (int32_t k = 1; k <= m / 2; ++k) {
        double phi = (static_cast<double>(k) / static_cast<double>(m) + 0.5) * minus_pi;
        if (inverse_flag != 0) phi = phi * -1.0;
        split[k - 1].re = cos(phi);
        split[k - 1].im = sin(phi);
    }
}

}  // namespace

// Z = the complex transform of the samples read as m complex values; then for each k the
// spectra of the even and odd samples are separated from Z[k] and conj(Z[m - k]) and recombined
// with split twiddle k - 1. Bins 0 and m come from Z[0] alone.
void real_forward_with(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq,
                       vorn_fft_complex *scratch) {
    const vorn_fft_plan *half = plan->half_plan;
    const int32_t m = half->length;
    vorn_fft_complex *Z = plan->scratch;
    run_transform_with(half, reinterpret_cast<const vorn_fft_complex *>(time), Z, 1, scratch);

    const vorn_fft_complex z0 = Z[0];
    freq[0] = vorn_fft_complex{z0.re + z0.im, 0.0};
    freq[m] = vorn_fft_complex{z0.re - z0.im, 0.0};
    const vorn_fft_complex *split = plan->split_twiddles;
    for (int32_t k = 1; k <= m / 2; ++k) {
        const vorn_fft_complex a = Z[k];
        const vorn_fft_complex b{Z[m - k].re, -Z[m - k].im};
        const vorn_fft_complex f1 = cadd(a, b);
        const vorn_fft_complex f2 = csub(a, b);
        const vorn_fft_complex t = cmul(f2, split[k - 1]);
        freq[k] = vorn_fft_complex{(f1.re + t.re) * 0.5, (f1.im + t.im) * 0.5};
        // For even m the last step has k == m - k, and this second write is the one that stays.
        freq[m - k] = vorn_fft_complex{(f1.re - t.re) * 0.5, (t.im - f1.im) * 0.5};
    }
}

// The forward steps backwards: rebuild the half-length spectrum in the plan's scratch, then one
// complex transform writes the m complex values that are the N real samples.
void real_inverse_with(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time,
                       vorn_fft_complex *scratch) {
    const vorn_fft_plan *half = plan->half_plan;
    const int32_t m = half->length;
    vorn_fft_complex *spectrum = plan->scratch;

    spectrum[0] = vorn_fft_complex{freq[0].re + freq[m].re, freq[0].re - freq[m].re};
    const vorn_fft_complex *split = plan->split_twiddles;
    for (int32_t k = 1; k <= m / 2; ++k) {
        const vorn_fft_complex a = freq[k];
        const vorn_fft_complex b{freq[m - k].re, -freq[m - k].im};
        const vorn_fft_complex e = cadd(a, b);
        const vorn_fft_complex d = cmul(csub(a, b), split[k - 1]);
        spectrum[k] = cadd(e, d);
        vorn_fft_complex mirrored = csub(e, d);
        mirrored.im = mirrored.im * -1.0;
        spectrum[m - k] = mirrored;
    }
    run_transform_with(half, spectrum, reinterpret_cast<vorn_fft_complex *>(time), 1, scratch);
}

}  // namespace vornfft

extern "C" {

VORNFFT_API vorn_fftr_plan *vorn_fftr_alloc(int32_t N, int32_t inverse_flag, void *buffer,
                                            uint32_t *buffer_size) {
    using namespace vornfft;
    if (N < 2 || N % 2 != 0) return nullptr;
    const int32_t m = N / 2;
    const uint64_t need = real_plan_need(m);
    if (!fits_byte_count(need)) return nullptr;
    void *block = obtain_plan_block(static_cast<uint32_t>(need), buffer, buffer_size);
    if (block == nullptr) return nullptr;

    unsigned char *bytes = static_cast<unsigned char *>(block);
    vorn_fftr_plan *plan = static_cast<vorn_fftr_plan *>(block);
    plan->half_plan = reinterpret_cast<vorn_fft_plan *>(bytes + kRealPlanHeaderBytes);
    plan->scratch = reinterpret_cast<vorn_fft_complex *>(
        bytes + kRealPlanHeaderBytes + static_cast<uint32_t>(complex_plan_need(m)));
    plan->split_twiddles = plan->scratch + m;
    build_complex_plan(plan->half_plan, m, inverse_flag);
    fill_split_twiddles(plan->split_twiddles, m, inverse_flag);
    return plan;
}

// Both directions obtain the half-length transform's scratch before they write anything, so a
// failure leaves the output as it was.
VORNFFT_API void vorn_fftr(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq) {
    using namespace vornfft;
    if (plan == nullptr || time == nullptr || freq == nullptr) return;
    if (plan->half_plan->inverse_flag != 0) return;
    const general_scratch scratch(largest_general_radix(plan->half_plan));
    if (scratch.samples() == nullptr) return;
    real_forward_with(plan, time, freq, scratch.samples());
}

VORNFFT_API void vorn_fftri(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time) {
    using namespace vornfft;
    if (plan == nullptr || freq == nullptr || time == nullptr) return;
    if (plan->half_plan->inverse_flag == 0) return;
    const general_scratch scratch(largest_general_radix(plan->half_plan));
    if (scratch.samples() == nullptr) return;
    real_inverse_with(plan, freq, time, scratch.samples());
}

}  // extern "C"
