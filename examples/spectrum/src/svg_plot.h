// The magnitude spectrum as an SVG line plot with labelled axes.
#ifndef SPECTRUM_SVG_PLOT_H
#define SPECTRUM_SVG_PLOT_H

#include <string>
#include <vector>

#include "analysis.h"
#include "peaks.h"

namespace spectrum {

// An 800 x 450 plot: frequency 0 ... sample_rate / 2 on the x axis ("Frequency (Hz)"), level in
// dB on the y axis ("Magnitude (dB)", 120 dB below the strongest bin rounded up to 10 dB), one
// point per pixel column (the column's strongest bin), and the peaks marked.
std::string render_svg(const Spectrum &spectrum, const std::vector<Peak> &peaks,
                       const std::string &title);

// Writes `text` to `path`; on failure returns false and sets `error`.
bool write_text_file(const std::string &path, const std::string &text, std::string &error);

}  // namespace spectrum

#endif
