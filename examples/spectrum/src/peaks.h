// Finding the strongest peaks of a magnitude spectrum.
#ifndef SPECTRUM_PEAKS_H
#define SPECTRUM_PEAKS_H

#include <vector>

namespace spectrum {

struct Peak {
    int bin = 0;              // the local maximum
    double frequency = 0;     // in Hz, refined between bins
    double level_db = 0;      // refined level at that frequency
};

// The `count` strongest local maxima of `level_db` (bins 0 ... N/2 spaced `bin_width` Hz apart),
// strongest first; equal levels keep the lower frequency first. A bin is a local maximum when it
// is above its lower neighbour and not below its upper one (the edge bins have one neighbour).
// Each peak's frequency and level are refined by a parabola through the peak bin and its two
// neighbours, so the frequency stays within half a bin of the peak bin.
std::vector<Peak> strongest_peaks(const std::vector<double> &level_db, double bin_width, int count);

}  // namespace spectrum

#endif
