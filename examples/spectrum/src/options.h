// Command-line options of the spectrum program.
#ifndef SPECTRUM_OPTIONS_H
#define SPECTRUM_OPTIONS_H

#include <string>

#include "peaks.h"

namespace spectrum {

constexpr int kDefaultPeakCount = 5;
constexpr int kMaxPeakCount = 100000;

struct Options {
    std::string wav_path;          // empty: the built-in signal; "-": standard input
    int transform_length = 0;      // 0: chosen from the segment length
    int segment_length = 0;        // 0: kDefaultSegmentLength (analysis.h), at most the transform length
    double min_prominence_db = kDefaultMinProminenceDb;  // peaks must rise this far above the ground around them
    int peak_count = kDefaultPeakCount;
    std::string svg_path;          // empty: no plot
    bool log_frequency = false;    // logarithmic frequency axis in the plot
    bool help = false;
};

// Parses argv[1 ...]. On failure returns false and sets `error` to a one-line message.
bool parse_options(int argc, const char *const *argv, Options &options, std::string &error);

std::string usage_text();

}  // namespace spectrum

#endif
