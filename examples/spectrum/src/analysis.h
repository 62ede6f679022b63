// The magnitude spectrum of a real signal, through the library's real-input transform: one
// transform of the whole signal, or Welch's average over overlapping segments.
#ifndef SPECTRUM_ANALYSIS_H
#define SPECTRUM_ANALYSIS_H

#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

// 8192 samples: 171 ms at 48 kHz (186 ms at 44.1 kHz), bins 5.9 Hz apart (5.4 Hz), fine enough
// to tell apart tones 12 Hz apart, such as the harmonics of a low voice, and short enough that a
// one-second recording averages 10 segments.
constexpr int kDefaultSegmentLength = 8192;

struct Spectrum {
    int transform_length = 0;     // N, even
    int segment_length = 0;       // samples under each Hann window, at most N
    int segment_count = 0;        // 1: one transform; more: Welch's average
    int segment_step = 0;         // samples from the start of one segment to the next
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

// Welch's method: segments of `segment_length` samples (at least 2 and at most N), each starting
// segment_length / 2 samples after the last (as many as fit; the remainder at the end is left
// out), each windowed with a Hann window, zero-padded to N and transformed; the power of each bin
// is averaged over the segments. Levels are scaled as by analyse(). A signal of at most
// `segment_length` samples, and one with room for a single segment, gives one transform whose
// levels are exactly those of analyse() on the samples used. On failure returns false and sets
// `error`.
bool analyse_averaged(const std::vector<double> &samples, double sample_rate, int segment_length,
                      int transform_length, Spectrum &result, std::string &error);

}  // namespace spectrum

#endif
