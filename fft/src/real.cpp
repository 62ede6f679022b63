// Real-input transforms of even length N = 2m, through one complex transform of length m.
#include "execute.h"
#include "plan_layout.h"
#include "real_split.h"
#include "sincos.h"

namespace vornfft {
namespace {

// Split twiddle k - 1, for k = 1 ... floor(m/2), is (cos phi, sin phi) with
// phi = (k/m + 0.5) * (double nearest -pi), times -1.0 for an inverse plan; cosine and sine
// are each correctly rounded.
void fill_split_twiddles(vorn_fft_complex *split, int32_t m, int32_t inverse_flag) {
    const double minus_pi = -3.141592653589793;
    fill_cos_sin(split, m / 2, [=](int32_t i) {
        const double phi = (static_cast<double>(i + 1) / static_cast<double>(m) + 0.5) * minus_pi;
        return inverse_flag != 0 ? phi * -1.0 : phi;
    });
}

}  // namespace

// Z = the complex transform of the samples read as m complex values; then for each k the
// spectra of the even and odd samples are separated from Z[k] and conj(Z[m - k]) and recombined
// with split twiddle k - 1. Bins 0 and m come from Z[0] alone. Z lies in freq itself when the
// samples lie elsewhere (the split reads each pair of bins before it writes them), so that the
// split reads and writes one array instead of two; in the plan's scratch when they share memory.
void real_forward_with(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq,
                       vorn_fft_complex *scratch) {
    const vorn_fft_plan *half = plan->half_plan;
    const size_t half_bytes = static_cast<size_t>(half->length) * sizeof(vorn_fft_complex);
    const bool apart =
        arrays_apart(time, half_bytes, freq, half_bytes + sizeof(vorn_fft_complex));
    vorn_fft_complex *Z = apart ? freq : plan->scratch;
    run_transform_with(half, reinterpret_cast<const vorn_fft_complex *>(time), Z, 1, scratch);
    split_half_spectrum(Z, plan->split_twiddles, half->length, freq);
}

// The forward steps backwards: rebuild the half-length spectrum in the plan's scratch, then one
// complex transform writes the m complex values that are the N real samples.
void real_inverse_with(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time,
                       vorn_fft_complex *scratch) {
    const vorn_fft_plan *half = plan->half_plan;
    vorn_fft_complex *spectrum = plan->scratch;
    merge_half_spectrum(freq, plan->split_twiddles, half->length, spectrum);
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
