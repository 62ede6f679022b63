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

// Multiplies `count` samples by a periodic Hann window of `count` points into `time` (which
// holds zeros beyond them) and returns the window's sum.
double apply_window(const double *samples, std::size_t count, std::vector<double> &time) {
    double window_sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double w = count > 1 ? 0.5 - 0.5 * std::cos(2 * kPi * static_cast<double>(i) / count) : 1.0;
        time[i] = samples[i] * w;
        window_sum += w;
    }
    return window_sum;
}

// The level of bin k out of `bins` in dB, for a windowed transform's magnitude there.
double level_of(double magnitude, int k, int bins, double window_sum) {
    // A sine splits its amplitude between bin k and its mirror; DC and Nyquist do not.
    const double scale = (k == 0 || k == bins - 1) ? 1.0 : 2.0;
    double amplitude = scale * magnitude / window_sum;
    if (!(amplitude > kFloorAmplitude)) amplitude = kFloorAmplitude;
    return 20.0 * std::log10(amplitude);
}

// The levels of `count` segments of `length` samples, `step` apart, averaged (see the header).
bool windowed_levels(const std::vector<double> &samples, double sample_rate, std::size_t length,
                     std::size_t step, std::size_t count, int transform_length, Spectrum &result,
                     std::string &error) {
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

    const int bins = n / 2 + 1;
    std::vector<double> time(n, 0.0);
    std::vector<vorn_fft_complex> freq(bins);
    std::vector<double> power(count > 1 ? bins : 0, 0.0);
    double window_sum = 0;
    for (std::size_t s = 0; s < count; ++s) {
        window_sum = apply_window(samples.data() + s * step, length, time);
        vorn_fftr(plan.get(), time.data(), freq.data());
        if (count > 1) {
            for (int k = 0; k < bins; ++k) power[k] += freq[k].re * freq[k].re + freq[k].im * freq[k].im;
        }
    }

    result.transform_length = n;
    result.segment_length = static_cast<int>(length);
    result.segment_count = static_cast<int>(count);
    result.segment_step = count > 1 ? static_cast<int>(step) : 0;
    result.sample_rate = sample_rate;
    result.level_db.assign(bins, 0.0);
    for (int k = 0; k < bins; ++k) {
        // One transform: its magnitude as it is, without squaring and a square root.
        const double magnitude = count > 1 ? std::sqrt(power[k] / static_cast<double>(count))
                                           : std::hypot(freq[k].re, freq[k].im);
        result.level_db[k] = level_of(magnitude, k, bins, window_sum);
    }
    return true;
}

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
    const std::size_t limit = transform_length > 0 ? static_cast<std::size_t>(transform_length) : 0;
    const std::size_t used = samples.size() < limit ? samples.size() : limit;
    return windowed_levels(samples, sample_rate, used, 0, 1, transform_length, result, error);
}

bool analyse_averaged(const std::vector<double> &samples, double sample_rate, int segment_length,
                      int transform_length, Spectrum &result, std::string &error) {
    if (segment_length < 2 || segment_length > transform_length) {
        error = "segment length must be at least 2 and at most the transform length";
        return false;
    }
    const std::size_t total = samples.size();
    const std::size_t length = total < static_cast<std::size_t>(segment_length) ? total : segment_length;
    const std::size_t step = length / 2 > 0 ? length / 2 : 1;
    const std::size_t count = total > length ? (total - length) / step + 1 : 1;
    return windowed_levels(samples, sample_rate, length, step, count, transform_length, result, error);
}

}  // namespace spectrum
