// Builds WAV files in memory for the tests.
#ifndef SPECTRUM_TESTS_WAV_BUILDER_H
#define SPECTRUM_TESTS_WAV_BUILDER_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace wav_builder {

// The low byte goes first, as WAV requires, whatever the machine's own order: 0xFFFE becomes FE
// FF.
inline void put16(std::vector<std::uint8_t> &b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
inline void put32(std::vector<std::uint8_t> &b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Exactly four characters are copied without a terminator, so shorter tags need padding, as in
// "fmt " with its space.
inline void put_tag(std::vector<std::uint8_t> &b, const char *tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// The defaults describe 16-bit mono PCM at 8000 Hz. Nothing is validated, so tests can also
// describe files that must be refused.
struct WavLayout {
    unsigned format = 1;       // 1 PCM, 3 float, 0xFFFE extensible
    unsigned sub_format = 1;   // for extensible
    unsigned channels = 1;
    std::uint32_t rate = 8000;
    unsigned bits = 16;
    bool extra_chunk = false;  // an odd-sized chunk before "data"
    long long data_size = -1;  // the size the data chunk announces; -1: the payload's size
};

// A file with the given format and raw sample bytes.
inline std::vector<std::uint8_t> build(const WavLayout &s, const std::vector<std::uint8_t> &payload) {
    std::vector<std::uint8_t> b;
    put_tag(b, "RIFF");
    put32(b, 0);  // patched below
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    const bool ext = s.format == 0xFFFE;
    // The extensible form adds 24 bytes to the basic 16: a 2-byte length field and the 22 bytes it
    // announces.
    put32(b, ext ? 40 : 16);
    put16(b, s.format);
    put16(b, s.channels);
    put32(b, s.rate);
    put32(b, s.rate * s.channels * (s.bits / 8));
    put16(b, s.channels * (s.bits / 8));
    put16(b, s.bits);
    if (ext) {
        put16(b, 22);
        put16(b, s.bits);
        put32(b, 0);
        // The format code fills the first two bytes of the 16-byte sub-format identifier, and the
        // 14 bytes below complete it.
        put16(b, s.sub_format);
        const std::uint8_t guid_rest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        b.insert(b.end(), guid_rest, guid_rest + 14);
    }
    if (s.extra_chunk) {
        put_tag(b, "LIST");
        put32(b, 3);
        b.insert(b.end(), {'a', 'b', 'c', 0});  // body plus pad byte
    }
    put_tag(b, "data");
    // A given data_size changes only this field. The payload is written in full either way, so the
    // two can disagree.
    put32(b, static_cast<std::uint32_t>(s.data_size < 0 ? payload.size() : s.data_size));
    b.insert(b.end(), payload.begin(), payload.end());
    // The RIFF size leaves out its own tag and size field, 8 bytes, and is known only once
    // everything has been appended.
    const std::uint32_t riff = static_cast<std::uint32_t>(b.size() - 8);
    std::memcpy(&b[4], &riff, 4);
    return b;
}

// Interleaved frames: channel c of frame i is frames[c][i].
inline std::vector<std::uint8_t> pcm16(const std::vector<std::vector<double>> &channels) {
    std::vector<std::uint8_t> p;
    // The first channel sets the number of frames, so there must be at least one channel and the
    // others must be no shorter.
    for (size_t i = 0; i < channels[0].size(); ++i) {
        for (const auto &ch : channels) {
            // The upper limit keeps 1.0 at 32767, since 32768 does not fit in 16 bits; -1.0
            // becomes -32768.
            const long v = std::lround(std::fmax(-1.0, std::fmin(ch[i], 32767.0 / 32768)) * 32768);
            put16(p, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(v))));
        }
    }
    return p;
}

inline std::vector<std::uint8_t> float32(const std::vector<std::vector<double>> &channels) {
    std::vector<std::uint8_t> p;
    for (size_t i = 0; i < channels[0].size(); ++i) {
        for (const auto &ch : channels) {
            const float f = static_cast<float>(ch[i]);
            std::uint32_t w;
            // Copying the bits keeps each value as it is, NaN included.
            std::memcpy(&w, &f, 4);
            put32(p, w);
        }
    }
    return p;
}

inline std::vector<double> sine(double frequency, double amplitude, double rate, int count) {
    std::vector<double> x(count);
    // The phase is computed from n each time and not summed up, so rounding errors do not build up
    // over long signals.
    for (int n = 0; n < count; ++n) x[n] = amplitude * std::sin(6.283185307179586 * frequency * n / rate);
    return x;
}

}  // namespace wav_builder

#endif
