#include "wav_reader.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#  include <fcntl.h>
#  include <io.h>
#endif

namespace spectrum {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Assembles the bytes by shifting, so the result does not depend on the byte order of the machine:
// 0x34 0x12 gives 0x1234.
std::uint16_t u16(const std::uint8_t *p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t u32(const std::uint8_t *p) {
    // The casts come before the shifts because a top byte of 0x80 or more, shifted by 24 as an
    // int, would not fit.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
bool tag_is(const std::uint8_t *p, const char *tag) { return std::memcmp(p, tag, 4) == 0; }

// The data sizes that a recorder writing to a pipe leaves in place of the real one.
constexpr std::uint32_t kStreamedSizeZero = 0;
constexpr std::uint32_t kStreamedSizeMax = 0xFFFFFFFF;

// Whether bytes [pos, size) are one or more whole chunks that end with the file: each an id of
// four printable ASCII characters and a size that keeps it inside the file (the last one's pad
// byte may be missing). An empty data chunk followed by such chunks is an empty data chunk;
// samples after a data size of 0 are almost never that.
bool chunks_fill_rest(const std::uint8_t *data, size_t pos, size_t size) {
    if (pos >= size) return false;
    while (pos < size) {
        if (size - pos < 8) return false;
        for (size_t i = 0; i < 4; ++i) {
            if (data[pos + i] < 0x20 || data[pos + i] > 0x7E) return false;
        }
        const size_t declared = u32(data + pos + 4);
        if (declared > size - pos - 8) return false;
        pos += 8 + declared;
        if (pos < size) pos += declared & 1u;
    }
    return pos == size;
}

// "256 MiB" for whole mebibytes, else the number of bytes.
std::string byte_count(size_t bytes) {
    if (bytes != 0 && bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

struct Format {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t sample_rate = 0;
    std::uint16_t block_align = 0;
    std::uint16_t bits = 0;
};

}  // namespace

bool parse_wav(const std::vector<std::uint8_t> &bytes, WavSignal &signal, std::string &error) {
    const size_t size = bytes.size();
    const std::uint8_t *data = bytes.data();
    if (size < 12 || !tag_is(data, "RIFF") || !tag_is(data + 8, "WAVE")) {
        error = "not a WAV file";
        return false;
    }

    Format format;
    bool have_format = false;
    size_t data_offset = 0, data_size = 0, data_declared = 0;
    bool have_data = false;
    // Chunks: 4-byte id, 4-byte little-endian size, the body, a pad byte after an odd body.
    for (size_t pos = 12; pos + 8 <= size;) {
        const std::uint8_t *chunk = data + pos;
        const size_t body = pos + 8;
        const size_t declared = u32(chunk + 4);
        const size_t available = size - body;
        if (tag_is(chunk, "fmt ")) {
            if (declared < 16 || available < 16) {
                error = "not a WAV file: the format chunk is too short";
                return false;
            }
            format.tag = u16(data + body);
            format.channels = u16(data + body + 2);
            format.sample_rate = u32(data + body + 4);
            format.block_align = u16(data + body + 12);
            format.bits = u16(data + body + 14);
            if (format.tag == kFormatExtensible) {
                if (declared < 40 || available < 40) {
                    error = "not a WAV file: the extensible format chunk is too short";
                    return false;
                }
                format.tag = u16(data + body + 24);  // first two bytes of the sub-format
            }
            have_format = true;
        } else if (tag_is(chunk, "data")) {
            data_offset = body;
            const bool streamed = declared == kStreamedSizeMax ||
                                  (declared == kStreamedSizeZero && !chunks_fill_rest(data, body, size));
            if (streamed) {
                // The samples run to the end of the file; the size announces nothing.
                data_declared = available;
                data_size = available;
            } else {
                // A recorder that stopped early may leave a size larger than the file: take what
                // is there.
                data_declared = declared;
                data_size = declared < available ? declared : available;
            }
            have_data = true;
            break;
        }
        if (declared > available) break;
        pos = body + declared + (declared & 1u);
    }

    if (!have_format) {
        error = "not a WAV file: no format chunk";
        return false;
    }
    const bool pcm16 = format.tag == kFormatPcm && format.bits == 16;
    const bool float32 = format.tag == kFormatFloat && format.bits == 32;
    if (!pcm16 && !float32) {
        error = "unsupported encoding (format " + std::to_string(format.tag) + ", " +
                std::to_string(format.bits) + " bits); supported: PCM 16-bit, float 32-bit";
        return false;
    }
    if (format.channels == 0) {
        error = "invalid WAV file: zero channels";
        return false;
    }
    if (format.sample_rate == 0) {
        error = "invalid WAV file: sample rate 0";
        return false;
    }
    const size_t sample_bytes = format.bits / 8;
    size_t frame_bytes = static_cast<size_t>(format.channels) * sample_bytes;
    if (format.block_align > frame_bytes) frame_bytes = format.block_align;
    const size_t frames = have_data ? data_size / frame_bytes : 0;
    if (frames == 0) {
        error = "no samples";
        return false;
    }

    std::vector<double> samples(frames);
    for (size_t i = 0; i < frames; ++i) {
        const std::uint8_t *p = data + data_offset + i * frame_bytes;
        if (pcm16) {
            samples[i] = static_cast<std::int16_t>(u16(p)) / 32768.0;
        } else {
            const std::uint32_t word = u32(p);
            float value;
            std::memcpy(&value, &word, sizeof value);
            if (!std::isfinite(value)) {
                error = "sample " + std::to_string(i) + " is not a finite number";
                return false;
            }
            samples[i] = value;
        }
    }
    signal.samples = std::move(samples);
    signal.sample_rate = format.sample_rate;
    signal.channels = format.channels;
    signal.announced_samples = data_declared / frame_bytes;
    return true;
}

std::string input_name(const std::string &path) { return path == "-" ? "standard input" : "'" + path + "'"; }

bool read_wav_stream(std::FILE *stream, const std::string &name, std::size_t max_bytes, WavSignal &signal,
                     std::string &error) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0) {
        if (got > max_bytes - bytes.size()) {
            error = name + " is longer than " + byte_count(max_bytes) + ", the most this program reads";
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
    if (std::ferror(stream) != 0) {
        error = "cannot read " + name;
        return false;
    }
    if (!parse_wav(bytes, signal, error)) {
        error = name + ": " + error;
        return false;
    }
    return true;
}

bool read_wav(const std::string &path, WavSignal &signal, std::string &error) {
    if (path == "-") {
#if defined(_WIN32)
        _setmode(_fileno(stdin), _O_BINARY);  // no line-end translation of the samples
#endif
        return read_wav_stream(stdin, input_name(path), kMaxWavBytes, signal, error);
    }
    std::FILE *file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open '" + path + "': " + std::strerror(errno);
        return false;
    }
    const bool read = read_wav_stream(file, input_name(path), kMaxWavBytes, signal, error);
    std::fclose(file);
    return read;
}

}  // namespace spectrum
