// Finding the strongest peaks of a magnitude spectrum by their prominence.
#ifndef SPECTRUM_PEAKS_H
#define SPECTRUM_PEAKS_H

#include <vector>

namespace spectrum {

constexpr double kDefaultMinProminenceDb = 6;

struct Peak {
    int bin = 0;              // the local maximum
    double frequency = 0;     // in Hz, refined between bins
    double level_db = 0;      // refined level of a sine at that frequency
    double prominence_db = 0; // how far the peak bin rises above the ground that parts it from higher ones
};

// The bins that are local maxima of `level`: above the bin before, and above the first bin after
// that differs (a flat top counts once, at its middle bin, the lower one of two middles). The
// first and the last bin are never peaks. In increasing order.
std::vector<int> local_maxima(const std::vector<double> &level);

// The prominence of a local maximum at `bin`: walk from it to each side until a strictly higher
// bin or the end; the lowest bin passed on each side is that side's base; the prominence is the
// peak's level minus the higher of the two bases. The same definition as the common peak finders
// (scipy.signal.peak_prominences without a window). Computed for every bin at once in linear
// time; for a bin that is not a local maximum the value means nothing.
std::vector<double> prominences(const std::vector<double> &level);

// The `count` strongest peaks of `level_db` (bins 0 ... N/2 spaced `bin_width` Hz apart) whose
// prominence is at least `min_prominence_db`, strongest first; equal levels keep the lower
// frequency first. Each peak's frequency and level are refined for a Hann-windowed spectrum (as
// the analysis makes): from the ratio of the larger neighbour to the peak bin, where the sine lies
// between the bins (within half a bin of the peak bin) and how much of its level the window
// lost there; exact for a lone steady sine, and the bin's own frequency and level for a sine on
// a bin.
std::vector<Peak> strongest_peaks(const std::vector<double> &level_db, double bin_width, int count,
                                  double min_prominence_db = kDefaultMinProminenceDb);

}  // namespace spectrum

#endif
