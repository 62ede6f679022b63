/*
 * Sums the sines of a fixed table into a zeroed buffer, then adds noise from a generator with a
 * fixed seed, so the result depends on no input.
 */
#include "builtin_signal.h"

#include <cmath>
#include <cstdint>

namespace spectrum {

const std::vector<Tone> &builtin_tones() {
    static const std::vector<Tone> tones = {
        {440.0, 1.0}, {1000.0, 0.5}, {2500.0, 0.25}, {6000.0, 0.125}, {15000.0, 0.0625},
    };
    return tones;
}

std::vector<double> builtin_signal() {
    const double two_pi = 6.283185307179586;
    std::vector<double> x(kBuiltinSampleCount, 0.0);
    const std::vector<Tone> &tones = builtin_tones();
    for (size_t t = 0; t < tones.size(); ++t) {
        // Each tone starts 0.7 rad after the one before, so the sines do not all begin at zero
        // together.
        const double phase = 0.7 * static_cast<double>(t);
        for (int n = 0; n < kBuiltinSampleCount; ++n) {
            x[n] += tones[t].amplitude * std::sin(two_pi * tones[t].frequency * n / kBuiltinSampleRate + phase);
        }
    }
    // xorshift64: deterministic noise, uniform in [-1, 1) times the noise amplitude.
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    for (double &sample : x) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Dropping 11 bits leaves 53, which a double holds exactly, so the quotient stays below 1.
        const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
        sample += kBuiltinNoiseAmplitude * (2 * unit - 1);
    }
    return x;
}

}  // namespace spectrum
