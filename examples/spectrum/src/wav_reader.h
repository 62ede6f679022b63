// Reads the first channel of a WAV file or stream (PCM 16-bit or IEEE float 32-bit) as doubles.
#ifndef SPECTRUM_WAV_READER_H
#define SPECTRUM_WAV_READER_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace spectrum {

struct WavSignal {
    std::vector<double> samples;  // first channel, full scale = 1.0
    double sample_rate = 0;
    int channels = 0;
    // Samples per channel that the data chunk's size announces. A recorder that stopped before
    // it could write the final size leaves a file that ends early: then this is larger than
    // samples.size(), which holds every whole sample the file does contain. A streamed file's
    // placeholder size announces nothing: then this is samples.size().
    std::size_t announced_samples = 0;

    bool truncated() const { return announced_samples > samples.size(); }
};

// The most bytes read_wav reads, from a file or from standard input: 256 MiB (about 46 minutes
// of 16-bit mono at 48 kHz). A longer input is refused, so that a pipe that never ends does not
// take all memory.
constexpr std::size_t kMaxWavBytes = std::size_t{256} << 20;

// Parses a whole WAV file held in memory. Reads only within `bytes`, whatever the chunk sizes
// say. A data chunk that announces more bytes than the file holds gives the whole samples that
// are there (see WavSignal::truncated). A streamed file, written by a recorder that could not
// seek back to fill in the sizes, has a placeholder data size of 0 or 0xFFFFFFFF: when that
// chunk is the last one (0xFFFFFFFF always is; after 0, the rest of the file is not a series of
// chunks that ends with the file), its samples run to the end of the file, whole samples only,
// and nothing counts as missing. On failure returns false, leaves `signal` as it was and sets
// `error` to a short description (one line: no file name, no line feed).
bool parse_wav(const std::vector<std::uint8_t> &bytes, WavSignal &signal, std::string &error);

// How messages name the input at `path`: 'path' in quotes, or standard input for "-".
std::string input_name(const std::string &path);

// Reads at most `max_bytes` of `stream` and parses them; an input longer than that fails.
// Failures name the input as `name` (see input_name).
bool read_wav_stream(std::FILE *stream, const std::string &name, std::size_t max_bytes, WavSignal &signal,
                     std::string &error);

// Reads and parses the file at `path`, or standard input when `path` is "-", up to
// kMaxWavBytes; failures name the input.
bool read_wav(const std::string &path, WavSignal &signal, std::string &error);

}  // namespace spectrum

#endif
