#include "svg_plot.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

namespace spectrum {
namespace {

// The SVG header, background and centred titles repeat these sizes as literal 800, 450 and 400, so
// a change here has to be made there too.
constexpr double kWidth = 800, kHeight = 450;
// The margins leave a plot area of 700 by 334 pixels: 800 - 80 - 20 and 450 - 56 - 60.
constexpr double kLeft = 80, kRight = 20, kTop = 56, kBottom = 60;
constexpr double kRangeDb = 120;

std::string number(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Works one character at a time on the input, so the & of an entity just written is not escaped
// again: "a<b" becomes "a&lt;b".
std::string escape(const std::string &text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

// A tick spacing of 1, 2 or 5 times a power of ten that gives at most about `ticks` intervals.
double tick_step(double span, int ticks) {
    // For a span of 4000 and 8 ticks, raw is 500 and power 100; 1 and 2 times 100 are too small, 5
    // times 100 fits, so the step is 500. For 24000, raw is 3000 and the step 5000.
    const double raw = span / ticks;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0}) {
        if (m * power >= raw) return m * power;
    }
    // Reached when rounding in the logarithm leaves raw a hair above ten times the power.
    return 10 * power;
}

// Peak labels: the rank, centred over its dot, in 12-pixel digits about 7 pixels wide and 10
// high above the baseline. Stronger peaks' labels are placed first, each at the first free place
// of: just above its dot; a line further up at a time while the label stays inside the plot
// area; just below its dot, then a line further down at a time while it stays inside. A label
// with no free place is left out (its dot stays, and its rank is in the table).
class LabelPlacer {
public:
    LabelPlacer(double area_top, double area_bottom) : area_top_(area_top), area_bottom_(area_bottom) {}

    // The baseline of a label of `digits` digits centred at x for a dot at dot_y, now taken; or
    // NaN when every place overlaps a label placed before.
    double place(double x, double dot_y, std::size_t digits) {
        const double half_width = kDigitWidth * static_cast<double>(digits) / 2 + 1;
        for (int k = 0;; ++k) {  // above the dot; the first place even where it leaves the area
            const double baseline = dot_y - kAboveDot - k * kLine;
            if (k > 0 && baseline - kHeight < area_top_) break;
            if (take({x - half_width, x + half_width, baseline - kHeight, baseline + 1})) return baseline;
        }
        for (int k = 0;; ++k) {  // below the dot
            const double baseline = dot_y + kBelowDot + k * kLine;
            if (baseline > area_bottom_) break;
            if (take({x - half_width, x + half_width, baseline - kHeight, baseline + 1})) return baseline;
        }
        return std::nan("");
    }

private:
    struct Box {
        double left, right, top, bottom;
    };
    static constexpr double kDigitWidth = 7, kHeight = 10, kLine = 13, kAboveDot = 7, kBelowDot = 17;
    // Placed boxes by 64-pixel column: a label is narrower than that, so only the neighbouring
    // columns can hold one that overlaps.
    static constexpr double kColumnWidth = 64;

    bool take(const Box &box) {
        const long column = static_cast<long>(std::floor(box.left / kColumnWidth));
        for (long c = column - 1; c <= column + 1; ++c) {
            const auto found = columns_.find(c);
            if (found == columns_.end()) continue;
            for (const Box &other : found->second) {
                if (box.left < other.right && other.left < box.right && box.top < other.bottom &&
                    other.top < box.bottom) {
                    return false;
                }
            }
        }
        columns_[column].push_back(box);
        return true;
    }

    double area_top_, area_bottom_;
    std::map<long, std::vector<Box>> columns_;
};

}  // namespace

std::string plot_caption(const Spectrum &spectrum) {
    std::string text = "Hann window over " + std::to_string(spectrum.segment_length) + " samples, ";
    if (spectrum.segment_count > 1) {
        text += "Welch average of " + std::to_string(spectrum.segment_count) + " segments " +
                std::to_string(spectrum.segment_step) + " apart";
    } else {
        text += "one transform";
    }
    char width[64];
    // Three significant digits: 5.859375 becomes 5.86, where std::to_string would print six
    // decimals.
    std::snprintf(width, sizeof width, "%.3g", spectrum.bin_width());
    return text + ", transform length " + std::to_string(spectrum.transform_length) + ", bin width " + width + " Hz";
}

std::string render_svg(const Spectrum &spectrum, const std::vector<Peak> &peaks,
                       const std::string &title, bool log_frequency) {
    const std::vector<double> &level = spectrum.level_db;
    const double plot_w = kWidth - kLeft - kRight, plot_h = kHeight - kTop - kBottom;
    const double f_max = spectrum.sample_rate / 2;
    // The logarithmic axis starts at bin 1: bin 0 (0 Hz) has no place on it.
    const double f_min = log_frequency ? std::min(spectrum.bin_width(), f_max) : 0.0;
    const double log_span = log_frequency && f_max > f_min ? std::log(f_max / f_min) : 1.0;
    const double top_db = std::ceil(*std::max_element(level.begin(), level.end()) / 10) * 10;
    const double bottom_db = top_db - kRangeDb;
    auto x_of = [&](double f) {
        if (!log_frequency) return kLeft + plot_w * f / f_max;
        return kLeft + plot_w * std::log(std::max(f, f_min) / f_min) / log_span;
    };
    auto y_of = [&](double db) {
        return kTop + plot_h * (top_db - std::clamp(db, bottom_db, top_db)) / kRangeDb;
    };

    std::string svg;
    svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"800\" height=\"450\" "
           "viewBox=\"0 0 800 450\" font-family=\"sans-serif\" font-size=\"12\">\n";
    svg += "<rect width=\"800\" height=\"450\" fill=\"white\"/>\n";
    svg += "<text x=\"400\" y=\"22\" text-anchor=\"middle\" font-size=\"15\">" + escape(title) + "</text>\n";
    svg += "<text x=\"400\" y=\"40\" text-anchor=\"middle\">" + escape(plot_caption(spectrum)) + "</text>\n";

    // Grid, ticks and tick labels: 1, 2 and 5 times the powers of ten on a logarithmic axis.
    auto frequency_tick = [&](double f, int decimals) {
        const std::string x = number(x_of(f), 1);
        svg += "<line x1=\"" + x + "\" y1=\"" + number(kTop, 1) + "\" x2=\"" + x + "\" y2=\"" +
               number(kTop + plot_h, 1) + "\" stroke=\"#ddd\"/>\n";
        svg += "<text x=\"" + x + "\" y=\"" + number(kTop + plot_h + 16, 1) +
               "\" text-anchor=\"middle\">" + number(f, decimals) + "</text>\n";
    };
    if (log_frequency) {
        for (double decade = std::pow(10.0, std::floor(std::log10(f_min))); decade <= f_max; decade *= 10) {
            for (double m : {1.0, 2.0, 5.0}) {
                const double f = m * decade;
                if (f < f_min * (1 - 1e-9) || f > f_max * (1 + 1e-9)) continue;
                frequency_tick(f, f >= 1 ? 0 : static_cast<int>(std::ceil(-std::log10(f) - 1e-9)));
            }
        }
    } else {
        const double f_step = tick_step(f_max, 8);
        for (double f = 0; f <= f_max + 1e-9; f += f_step) frequency_tick(f, f_step < 1 ? 2 : 0);
    }
    for (double db = bottom_db; db <= top_db + 1e-9; db += 20) {
        const std::string y = number(y_of(db), 1);
        svg += "<line x1=\"" + number(kLeft, 1) + "\" y1=\"" + y + "\" x2=\"" + number(kLeft + plot_w, 1) +
               "\" y2=\"" + y + "\" stroke=\"#ddd\"/>\n";
        svg += "<text x=\"" + number(kLeft - 6, 1) + "\" y=\"" + y +
               "\" text-anchor=\"end\" dominant-baseline=\"middle\">" + number(db, 0) + "</text>\n";
    }
    svg += "<rect x=\"" + number(kLeft, 1) + "\" y=\"" + number(kTop, 1) + "\" width=\"" +
           number(plot_w, 1) + "\" height=\"" + number(plot_h, 1) + "\" fill=\"none\" stroke=\"black\"/>\n";
    svg += "<text x=\"" + number(kLeft + plot_w / 2, 1) + "\" y=\"" + number(kHeight - 16, 1) +
           "\" text-anchor=\"middle\">" + (log_frequency ? "Frequency (Hz, logarithmic)" : "Frequency (Hz)") +
           "</text>\n";
    svg += "<text x=\"18\" y=\"" + number(kTop + plot_h / 2, 1) +
           "\" text-anchor=\"middle\" transform=\"rotate(-90 18 " + number(kTop + plot_h / 2, 1) +
           ")\">Magnitude (dB)</text>\n";

    // The curve: bins that fall into one pixel column make one point, the strongest of them, at
    // the column's middle; a bin alone in its column keeps its own place.
    const int bins = static_cast<int>(level.size());
    const int columns = static_cast<int>(plot_w);
    svg += "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1\" points=\"";
    int k = log_frequency ? 1 : 0;
    while (k < bins) {
        const double x = x_of(k * spectrum.bin_width());
        const int column = std::clamp(static_cast<int>(std::floor(x - kLeft)), 0, columns - 1);
        double best = level[k];
        int end = k + 1;
        for (; end < bins; ++end) {
            const int c = std::clamp(static_cast<int>(std::floor(x_of(end * spectrum.bin_width()) - kLeft)), 0,
                                     columns - 1);
            if (c != column) break;
            best = std::max(best, level[end]);
        }
        const double point_x = end - k > 1 ? kLeft + column + 0.5 : x;
        svg += number(point_x, 1) + "," + number(y_of(best), 1) + " ";
        k = end;
    }
    svg += "\"/>\n";

    LabelPlacer labels(kTop, kTop + plot_h);
    for (size_t i = 0; i < peaks.size(); ++i) {
        const double x = x_of(peaks[i].frequency);
        const double y = y_of(peaks[i].level_db);
        const std::string rank = std::to_string(i + 1);
        svg += "<circle cx=\"" + number(x, 1) + "\" cy=\"" + number(y, 1) + "\" r=\"3\" fill=\"#c0392b\"/>\n";
        const double baseline = labels.place(x, y, rank.size());
        if (std::isnan(baseline)) continue;
        svg += "<text x=\"" + number(x, 1) + "\" y=\"" + number(baseline, 1) +
               "\" text-anchor=\"middle\" fill=\"#c0392b\">" + rank + "</text>\n";
    }
    svg += "</svg>\n";
    return svg;
}

bool write_text_file(const std::string &path, const std::string &text, std::string &error) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // Buffered data may fail to reach the disk only at closing, so this result counts as well. The
    // file is closed before either result is tested, so a short write does not leak it.
    const bool closed = std::fclose(file) == 0;
    if (!written || !closed) {
        error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace spectrum
