#include "peaks.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace spectrum {
namespace {

// For every bin i, the lowest level from just after the nearest strictly higher bin before it
// (or from the first bin) up to i itself: one pass with a stack of ever higher bins, each
// holding the lowest level between it and the entry below it.
template <typename Index>
std::vector<double> lowest_back_to_higher(const std::vector<double> &level, Index first, Index end, Index step) {
    struct Entry {
        double value;
        double lowest_since_previous;
    };
    std::vector<double> base(level.size());
    std::vector<Entry> stack;
    for (Index i = first; i != end; i += step) {
        double lowest = level[i];
        while (!stack.empty() && stack.back().value <= level[i]) {
            lowest = std::min(lowest, stack.back().lowest_since_previous);
            stack.pop_back();
        }
        base[i] = lowest;
        stack.push_back({level[i], lowest});
    }
    return base;
}

constexpr double kPi = 3.14159265358979323846;

// The magnitude of a Hann window's transform `offset` bins from its centre, relative to the
// centre: sinc(offset) / (1 - offset^2), for |offset| <= 1/2.
double hann_response(double offset) {
    if (offset == 0) return 1;
    return std::sin(kPi * offset) / (kPi * offset * (1 - offset * offset));
}

// Where between bins a lone sine lies whose Hann-windowed levels are `below`, `peak` and `above`
// (dB), in bins from the peak bin: with r the larger neighbour's magnitude over the peak's, a
// sine d bins off gives r = (1 + d) / (2 - d), so d = (2r - 1) / (r + 1), towards that neighbour.
double hann_offset(double below, double peak, double above) {
    const bool upward = above >= below;
    const double r = std::pow(10.0, ((upward ? above : below) - peak) / 20);
    const double d = std::clamp((2 * r - 1) / (r + 1), 0.0, 0.5);
    return upward ? d : -d;
}

}  // namespace

std::vector<int> local_maxima(const std::vector<double> &level) {
    std::vector<int> maxima;
    const int bins = static_cast<int>(level.size());
    int i = 1;
    while (i < bins - 1) {
        if (level[i - 1] < level[i]) {
            int ahead = i + 1;
            while (ahead < bins - 1 && level[ahead] == level[i]) ++ahead;
            if (level[ahead] < level[i]) {
                maxima.push_back((i + ahead - 1) / 2);
                i = ahead;
                continue;
            }
        }
        ++i;
    }
    return maxima;
}

std::vector<double> prominences(const std::vector<double> &level) {
    const long long bins = static_cast<long long>(level.size());
    const std::vector<double> left = lowest_back_to_higher<long long>(level, 0, bins, 1);
    const std::vector<double> right = lowest_back_to_higher<long long>(level, bins - 1, -1, -1);
    std::vector<double> result(level.size());
    for (std::size_t i = 0; i < level.size(); ++i) result[i] = level[i] - std::max(left[i], right[i]);
    return result;
}

std::vector<Peak> strongest_peaks(const std::vector<double> &level_db, double bin_width, int count,
                                  double min_prominence_db) {
    std::vector<Peak> peaks;
    const std::vector<double> prominence = prominences(level_db);
    for (int k : local_maxima(level_db)) {
        if (!(prominence[k] >= min_prominence_db)) continue;
        Peak peak{k, k * bin_width, level_db[k], prominence[k]};
        const double offset = hann_offset(level_db[k - 1], level_db[k], level_db[k + 1]);
        peak.frequency = (k + offset) * bin_width;
        peak.level_db = level_db[k] - 20 * std::log10(hann_response(offset));
        peaks.push_back(peak);
    }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak &x, const Peak &y) { return x.level_db > y.level_db; });
    if (count >= 0 && peaks.size() > static_cast<std::size_t>(count)) peaks.resize(count);
    return peaks;
}

}  // namespace spectrum
