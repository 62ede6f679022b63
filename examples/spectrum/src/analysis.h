// The magnitude spectrum of a real signal, through the library's real-input transform.
#ifndef SPECTRUM_ANALYSIS_H
#define SPECTRUM_ANALYSIS_H

#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

struct Spectrum {
    int transform_length = 0;     // N, even
    double sample_rate = 0;
    std::vector<double> level_db; // bins 0 ... N/2: amplitude relative to full scale, in dB

    double bin_width() const { return sample_rate / transform_length; }
};

// The transform length for `sample_count` samples: the next length with factors 2, 3 and 5 only,
// made even. Returns 0 when there is none within the supported range.
int default_transform_length(std::int64_t sample_count);

// Windows the first min(N, samples) samples with a Hann window, zero-pads them to N and
// transforms them. Levels are scaled so that a sine of amplitude A on a bin reads 20 log10(A).
// On failure returns false and sets `error`.
bool analyse(const std::vector<double> &samples, double sample_rate, int transform_length,
             Spectrum &result, std::string &error);

}  // namespace spectrum

#endif
