#include "peaks.h"

#include <algorithm>

namespace spectrum {

std::vector<Peak> strongest_peaks(const std::vector<double> &level_db, double bin_width, int count) {
    std::vector<Peak> peaks;
    const int bins = static_cast<int>(level_db.size());
    for (int k = 0; k < bins; ++k) {
        const double here = level_db[k];
        const bool above_lower = k == 0 || here > level_db[k - 1];
        const bool not_below_upper = k == bins - 1 || here >= level_db[k + 1];
        if (bins < 2 || !above_lower || !not_below_upper) continue;

        Peak peak{k, k * bin_width, here};
        if (k > 0 && k < bins - 1) {
            const double a = level_db[k - 1], c = level_db[k + 1];
            const double curvature = a - 2 * here + c;
            if (curvature < 0) {
                double delta = 0.5 * (a - c) / curvature;
                delta = std::clamp(delta, -0.5, 0.5);
                peak.frequency = (k + delta) * bin_width;
                peak.level_db = here - 0.25 * (a - c) * delta;
            }
        }
        peaks.push_back(peak);
    }
    std::stable_sort(peaks.begin(), peaks.end(),
                     [](const Peak &x, const Peak &y) { return x.level_db > y.level_db; });
    if (count >= 0 && peaks.size() > static_cast<size_t>(count)) peaks.resize(count);
    return peaks;
}

}  // namespace spectrum
