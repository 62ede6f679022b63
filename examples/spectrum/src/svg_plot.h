// The magnitude spectrum as an SVG line plot with labelled axes.
#ifndef SPECTRUM_SVG_PLOT_H
#define SPECTRUM_SVG_PLOT_H

#include <string>
#include <vector>

#include "analysis.h"
#include "peaks.h"

namespace spectrum {

// An 800 x 450 plot: the title, under it a caption with the window, segment length, averaging and
// transform length; frequency on the x axis ("Frequency (Hz)"), 0 ... sample_rate / 2, or with
// `log_frequency` on a logarithmic scale from bin 1 to sample_rate / 2 ("Frequency (Hz,
// logarithmic)", bin 0 left out); level in dB on the y axis ("Magnitude (dB)", 120 dB below the
// strongest bin rounded up to 10 dB); one point per pixel column (the column's strongest bin) or
// per bin where bins are wider than a column; every peak marked with a dot and its rank (1 for
// the first peak) above it, or, where that would overlap the label of a stronger peak, further
// up or below the dot; no two labels overlap (a label with no free place is left out).
std::string render_svg(const Spectrum &spectrum, const std::vector<Peak> &peaks,
                       const std::string &title, bool log_frequency = false);

// The caption: "Hann window over 8192 samples, Welch average of 10 segments 4096 apart,
// transform length 8192, bin width 5.86 Hz", or "..., one transform, ..." for a single one.
std::string plot_caption(const Spectrum &spectrum);

// Writes `text` to `path`; on failure returns false and sets `error`.
bool write_text_file(const std::string &path, const std::string &text, std::string &error);

}  // namespace spectrum

#endif
