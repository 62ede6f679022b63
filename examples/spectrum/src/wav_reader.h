// Reads the first channel of a WAV file (PCM 16-bit or IEEE float 32-bit) as doubles.
#ifndef SPECTRUM_WAV_READER_H
#define SPECTRUM_WAV_READER_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace spectrum {

struct WavSignal {
    std::vector<double> samples;  // first channel, full scale = 1.0
    double sample_rate = 0;
    int channels = 0;
    // Samples per channel that the data chunk's size announces. A recorder that stopped before
    // it could write the final size leaves a file that ends early: then this is larger than
    // samples.size(), which holds every whole sample the file does contain.
    std::size_t announced_samples = 0;

    bool truncated() const { return announced_samples > samples.size(); }
};

// Parses a whole WAV file held in memory. Reads only within `bytes`, whatever the chunk sizes
// say. A data chunk that announces more bytes than the file holds gives the whole samples that
// are there (see WavSignal::truncated). On failure returns false, leaves `signal` as it was and
// sets `error` to a short description (one line: no file name, no line feed).
bool parse_wav(const std::vector<std::uint8_t> &bytes, WavSignal &signal, std::string &error);

// Reads and parses the file at `path`; failures name the file.
bool read_wav(const std::string &path, WavSignal &signal, std::string &error);

}  // namespace spectrum

#endif
