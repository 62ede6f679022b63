// Reads the first channel of a WAV file (PCM 16-bit or IEEE float 32-bit) as doubles.
#ifndef SPECTRUM_WAV_READER_H
#define SPECTRUM_WAV_READER_H

#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

struct WavSignal {
    std::vector<double> samples;  // first channel, full scale = 1.0
    double sample_rate = 0;
    int channels = 0;
};

// Parses a whole WAV file held in memory. On failure returns false and sets `error` to a short
// description (no file name, no trailing newline).
bool parse_wav(const std::vector<std::uint8_t> &bytes, WavSignal &signal, std::string &error);

// Reads and parses the file at `path`; failures name the file.
bool read_wav(const std::string &path, WavSignal &signal, std::string &error);

}  // namespace spectrum

#endif
