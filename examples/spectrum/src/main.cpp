// spectrum: prints the strongest peaks of the spectrum of a real signal, computed with the
// real-input transform of vornfft-double.
#include <cmath>
#include <cstdio>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "analysis.h"
#include "builtin_signal.h"
#include "options.h"
#include "peaks.h"
#include "svg_plot.h"
#include "wav_reader.h"

namespace {

// Writes the message to standard error under the program's name and hands back exit status 1, so
// that a caller can end with return fail(...). Standard output stays untouched.
int fail(const std::string &message) {
    std::fprintf(stderr, "spectrum: %s\n", message.c_str());
    return 1;
}

// Rounds away a negative zero so that tables never show "-0.00".
double tidy(double value, double resolution) { return std::fabs(value) < resolution / 2 ? 0.0 : value; }

// Puts the separator in front of each tone but the first, and " and " instead of a comma in front
// of the last: tones of 440, 1000 and 5000 would give "440, 1000 and 5000 Hz".
std::string tone_list() {
    std::string text;
    const auto &tones = spectrum::builtin_tones();
    for (size_t i = 0; i < tones.size(); ++i) {
        if (i > 0) text += i + 1 == tones.size() ? " and " : ", ";
        char number[32];
        std::snprintf(number, sizeof number, "%g", tones[i].frequency);
        text += number;
    }
    return text + " Hz";
}

}  // namespace

// Runs the stages in order and returns the exit status. Each stage that can fail fills `error` and
// ends the run through fail(); exceptions pass through to main().
static int run(int argc, char **argv) {
    using namespace spectrum;
    Options options;
    std::string error;
    if (!parse_options(argc, argv, options, error)) return fail(error);
    // Answered before any input is opened, so help appears even when the named file does not
    // exist. The whole command line has already been parsed by then, so a bad option still wins
    // over --help.
    if (options.help) {
        std::fputs(usage_text().c_str(), stdout);
        return 0;
    }

    WavSignal signal;
    std::string description;
    if (options.wav_path.empty()) {
        signal.samples = builtin_signal();
        signal.sample_rate = kBuiltinSampleRate;
        signal.channels = 1;
        description = "built-in test signal (sines at " + tone_list() + ", plus noise)";
    } else {
        if (!read_wav(options.wav_path, signal, error)) return fail(error);
        description = input_name(options.wav_path);
        if (signal.channels > 1) description += " (channel 1 of " + std::to_string(signal.channels) + ")";
    }

    // The segment: as asked, else the default unless the transform is shorter; never more than
    // the signal.
    const size_t total = signal.samples.size();
    // With neither length given, 48000 samples get a segment of 8192 and, as 8192 is a power of
    // two, a transform of 8192 as well.
    size_t segment = options.segment_length != 0 ? static_cast<size_t>(options.segment_length)
                                                 : static_cast<size_t>(kDefaultSegmentLength);
    if (options.segment_length == 0 && options.transform_length != 0 &&
        segment > static_cast<size_t>(options.transform_length)) {
        segment = static_cast<size_t>(options.transform_length);
    }
    // Cut to the signal before the comparison with the transform length below, so -s 100000 -n
    // 48000 is accepted for a signal of 48000 samples.
    if (segment > total) segment = total;
    int length = options.transform_length;
    if (length == 0) {
        // Sized for one segment, not for the whole signal. A segment of 9 samples gives 10: 9 has
        // only allowed factors but is odd, so the search goes on from 10.
        length = default_transform_length(static_cast<long long>(segment));
        if (length == 0) return fail("the signal is too long to transform");
    } else if (segment > static_cast<size_t>(length)) {
        return fail("the segment (" + std::to_string(segment) + " samples) is longer than the transform length " +
                    std::to_string(length));
    }

    Spectrum result;
    // A signal of one sample has no segment of two: its single transform.
    if (segment < 2 ? !analyse(signal.samples, signal.sample_rate, length, result, error)
                    : !analyse_averaged(signal.samples, signal.sample_rate, static_cast<int>(segment), length,
                                        result, error)) {
        return fail(error);
    }
    const std::vector<Peak> peaks =
        strongest_peaks(result.level_db, result.bin_width(), options.peak_count, options.min_prominence_db);

    // The plot is written before anything is printed, so that a failure prints its one line only.
    if (!options.svg_path.empty()) {
        const std::string title = "Magnitude spectrum of " + description;
        if (!write_text_file(options.svg_path, render_svg(result, peaks, title, options.log_frequency), error)) {
            return fail(error);
        }
    }

    // The warning goes to standard error to keep the report clean, and the run carries on with the
    // samples that were read.
    if (signal.truncated()) {
        std::fprintf(stderr, "spectrum: warning: %s ends early: the header announces %zu samples, %zu were read\n",
                     input_name(options.wav_path).c_str(), signal.announced_samples, signal.samples.size());
    }
    std::printf("Signal: %s, %zu samples at %g Hz\n", description.c_str(), signal.samples.size(),
                signal.sample_rate);
    std::printf("Transform: real, length %d, bin width %g Hz, Hann window over %d samples\n",
                result.transform_length, result.bin_width(), result.segment_length);
    // 48000 samples in segments of 8192, 4096 apart, give (48000 - 8192) / 4096 + 1 = 10 segments,
    // rounding the quotient down.
    if (result.segment_count > 1) {
        std::printf("Welch average: %d segments of %d samples, %d apart\n", result.segment_count,
                    result.segment_length, result.segment_step);
    }
    std::printf("%4s  %14s  %14s\n", "peak", "frequency (Hz)", "magnitude (dB)");
    for (size_t i = 0; i < peaks.size(); ++i) {
        // The resolution of 0.01 matches the two decimals printed: -0.004 becomes 0 here, where
        // the format alone would show "-0.00". Change both together.
        std::printf("%4zu  %14.2f  %14.2f\n", i + 1, tidy(peaks[i].frequency, 0.01), tidy(peaks[i].level_db, 0.01));
    }

    if (!options.svg_path.empty()) std::printf("Plot written to %s\n", options.svg_path.c_str());
    return 0;
}

int main(int argc, char **argv) {
    // Allocations grow with the input and the requested lengths, and may throw. std::bad_alloc
    // derives from std::exception, so its handler has to come first to give the plainer message.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        return fail("out of memory");
    } catch (const std::exception &e) {
        return fail(e.what());
    }
}
