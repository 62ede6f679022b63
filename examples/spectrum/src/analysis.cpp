#include "analysis.h"

#include <cmath>
#include <cstdlib>
#include <memory>

#include "vornfft.h"

namespace spectrum {
namespace {

constexpr double kPi = 3.14159265358979323846;
// Levels below this amplitude (-400 dB) are shown as this amplitude.
constexpr double kFloorAmplitude = 1e-20;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

}  // namespace

int default_transform_length(std::int64_t sample_count) {
    if (sample_count < 1 || sample_count > INT32_MAX) return 0;
    std::int32_t n = vorn_fft_next_fast_size(static_cast<std::int32_t>(sample_count));
    while (n != 0 && n % 2 != 0) {
        if (n == INT32_MAX) return 0;
        n = vorn_fft_next_fast_size(n + 1);
    }
    return n;
}

bool analyse(const std::vector<double> &samples, double sample_rate, int transform_length,
             Spectrum &result, std::string &error) {
    const int n = transform_length;
    if (n < 2 || n % 2 != 0) {
        error = "transform length must be even and at least 2";
        return false;
    }
    std::unique_ptr<vorn_fftr_plan, FreeDeleter> plan(vorn_fftr_alloc(n, 0, nullptr, nullptr));
    if (!plan) {
        error = "cannot make a real transform of length " + std::to_string(n) +
                " (too long or out of memory)";
        return false;
    }

    // Periodic Hann window over the samples actually analysed, then zeros.
    const size_t used = samples.size() < static_cast<size_t>(n) ? samples.size() : static_cast<size_t>(n);
    std::vector<double> time(n, 0.0);
    double window_sum = 0;
    for (size_t i = 0; i < used; ++i) {
        const double w = used > 1 ? 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / used) : 1.0;
        time[i] = samples[i] * w;
        window_sum += w;
    }

    const int bins = n / 2 + 1;
    std::vector<vorn_fft_complex> freq(bins);
    vorn_fftr(plan.get(), time.data(), freq.data());

    result.transform_length = n;
    result.sample_rate = sample_rate;
    result.level_db.assign(bins, 0.0);
    for (int k = 0; k < bins; ++k) {
        // A sine splits its amplitude between bin k and its mirror; DC and Nyquist do not.
        const double scale = (k == 0 || k == bins - 1) ? 1.0 : 2.0;
        double amplitude = scale * std::hypot(freq[k].re, freq[k].im) / window_sum;
        if (!(amplitude > kFloorAmplitude)) amplitude = kFloorAmplitude;
        result.level_db[k] = 20.0 * std::log10(amplitude);
    }
    return true;
}

}  // namespace spectrum
