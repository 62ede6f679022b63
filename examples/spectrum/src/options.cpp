/*
 * Turns the command line into an Options value and holds the help text. The parser walks the
 * arguments once, cuts an inline "=value" off long options, and fetches values through one lambda
 * that uses either that part or the next argument. Numbers go through two strict readers that
 * check the characters before converting. Settings are stored as they are met, so a repeated
 * option replaces the earlier value and a failure leaves the earlier ones stored. How the segment
 * and transform lengths fit together is left to the caller.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace spectrum {
namespace {

// Reads a whole decimal integer in [low, high].
bool parse_int(const std::string &text, long low, long high, long &value) {
    if (text.empty()) return false;
    // strtol alone would skip leading spaces and accept a sign, so anything but digits is refused
    // first: " 8", "+8" and "-8" all fail.
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would look like a failure.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    value = v;
    return true;
}

// Reads a whole decimal number (digits with at most one point) in [low, high].
bool parse_decimal(const std::string &text, double low, double high, double &value) {
    // Allows ".5" and "5." but not "1e3", "-1", "inf" or "0x10", which strtod would otherwise
    // accept.
    if (text.empty() || text.size() > 32 || text.find_first_not_of("0123456789.") != std::string::npos ||
        text.find('.') != text.rfind('.') || text == ".") {
        return false;
    }
    char *end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod uses the locale's decimal point. Where that is a comma it stops at the '.' of "1.5",
    // and the check of `end` refuses the text instead of reading it as 1.
    if (*end != '\0' || !(v >= low && v <= high)) return false;
    value = v;
    return true;
}

}  // namespace

// The defaults and limits are spelled out in this text, so changing a constant such as
// kDefaultPeakCount or kDefaultSegmentLength means changing the text too.
std::string usage_text() {
    return "usage: spectrum [options] [FILE.wav | -]\n"
           "Prints the strongest peaks of the spectrum of a WAV file (PCM 16-bit or float 32-bit,\n"
           "first channel), of a WAV stream on standard input when the file is -, or of a built-in\n"
           "test signal when no file is given. A file or stream of more than 256 MiB is refused. A\n"
           "data size of 0 or 0xFFFFFFFF, as recorders writing to a pipe leave it, means that the\n"
           "samples run to the end of the input. A signal longer than one segment gets Welch's\n"
           "averaged spectrum: Hann-windowed segments, each starting half a segment after the last,\n"
           "their power averaged.\n"
           "  -s, --segment N       samples per segment (at least 2; default 8192, or the transform\n"
           "                        length when that is shorter); the signal's length or more gives\n"
           "                        one transform of the whole signal\n"
           "  -n, --length N        transform length (even, at least the segment; default: the next\n"
           "                        length with factors 2, 3 and 5 only that holds a segment, made even)\n"
           "  -p, --peaks K         number of peaks to print (default 5)\n"
           "      --prominence DB   a peak must rise at least DB above the higher of the lowest\n"
           "                        points that part it from higher ground on either side\n"
           "                        (default 6)\n"
           "      --svg FILE        also write the magnitude spectrum as an SVG plot\n"
           "      --log-frequency   logarithmic frequency axis in the plot\n"
           "  -h, --help            show this help\n";
}

bool parse_options(int argc, const char *const *argv, Options &options, std::string &error) {
    bool files_only = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string value;
        bool has_inline_value = false;
        // Only long options are split, and "--" alone is left whole. The cut is at the first '=',
        // so --svg=a=b.svg names the file "a=b.svg", while "-n=8" stays in one piece and ends as
        // an unknown option.
        if (!files_only && arg.rfind("--", 0) == 0 && arg.size() > 2) {
            const size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                value = arg.substr(eq + 1);
                arg = arg.substr(0, eq);
                has_inline_value = true;
            }
        }
        // Captures `i` by reference, so taking the next argument also makes the loop skip it. That
        // argument is taken whatever it looks like: "-p -3" passes "-3" on, and parse_int refuses
        // it.
        auto take_value = [&](std::string &out) {
            if (has_inline_value) {
                out = value;
                return true;
            }
            if (i + 1 >= argc) {
                error = "option " + arg + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };

        // A lone "-" counts as an input name, standing for standard input, and must be caught
        // before the option branches.
        if (files_only || arg.empty() || arg[0] != '-' || arg == "-") {
            if (!options.wav_path.empty()) {
                error = "more than one input file given";
                return false;
            }
            options.wav_path = arg;
        } else if (arg == "--") {
            // From here on each argument is a file name, which allows a file whose name starts
            // with '-'.
            files_only = true;
        } else if (arg == "-h" || arg == "--help") {
            // Parsing goes on, so the arguments after it are still checked.
            options.help = true;
        } else if (arg == "-n" || arg == "--length") {
            std::string text;
            long n = 0;
            if (!take_value(text)) return false;
            // 2147483646 is the largest even 32-bit int, so the cast below cannot overflow.
            if (!parse_int(text, 2, 2147483646L, n) || n % 2 != 0) {
                error = "invalid transform length '" + text + "' (an even number of at least 2 expected)";
                return false;
            }
            options.transform_length = static_cast<int>(n);
        } else if (arg == "-p" || arg == "--peaks") {
            std::string text;
            long k = 0;
            if (!take_value(text)) return false;
            if (!parse_int(text, 1, kMaxPeakCount, k)) {
                error = "invalid number of peaks '" + text + "' (1 to " + std::to_string(kMaxPeakCount) + " expected)";
                return false;
            }
            options.peak_count = static_cast<int>(k);
        } else if (arg == "-s" || arg == "--segment") {
            std::string text;
            long n = 0;
            if (!take_value(text)) return false;
            if (!parse_int(text, 2, 2147483646L, n)) {
                error = "invalid segment length '" + text + "' (a number of at least 2 expected)";
                return false;
            }
            options.segment_length = static_cast<int>(n);
        } else if (arg == "--prominence") {
            std::string text;
            if (!take_value(text)) return false;
            // Writes straight into the options, which is fine because parse_decimal leaves its
            // output alone on failure.
            if (!parse_decimal(text, 0, 1000, options.min_prominence_db)) {
                error = "invalid prominence '" + text + "' (a number of dB from 0 to 1000 expected)";
                return false;
            }
        } else if (arg == "--log-frequency") {
            options.log_frequency = true;
        } else if (arg == "--svg") {
            if (!take_value(options.svg_path)) return false;
            // Reached by "--svg=" too. An empty path means no plot elsewhere, so the request would
            // otherwise be dropped silently.
            if (options.svg_path.empty()) {
                error = "option --svg needs a file name";
                return false;
            }
        } else {
            error = "unknown option '" + arg + "' (try --help)";
            return false;
        }
        // Here `arg` is the bare name, so --help=yes is refused even though its branch has already
        // run. A new option that takes a value must be added to this list, or its "=value" form
        // will be rejected.
        if (has_inline_value && !(arg == "--length" || arg == "--peaks" || arg == "--svg" || arg == "--segment" ||
                                  arg == "--prominence")) {
            error = "option " + arg + " takes no value";
            return false;
        }
    }
    return true;
}

}  // namespace spectrum
