// The built-in test signal: a few sines of known frequencies and amplitudes plus a little noise.
#ifndef SPECTRUM_BUILTIN_SIGNAL_H
#define SPECTRUM_BUILTIN_SIGNAL_H

#include <vector>

namespace spectrum {

struct Tone {
    double frequency;  // Hz
    double amplitude;  // full scale = 1
};

constexpr double kBuiltinSampleRate = 48000;
constexpr int kBuiltinSampleCount = 48000;  // one second
constexpr double kBuiltinNoiseAmplitude = 0.001;

// The tones of the built-in signal, strongest first.
const std::vector<Tone> &builtin_tones();

// One second at 48 kHz: the tones plus uniform noise of at most kBuiltinNoiseAmplitude, the same
// on every run.
std::vector<double> builtin_signal();

}  // namespace spectrum

#endif
