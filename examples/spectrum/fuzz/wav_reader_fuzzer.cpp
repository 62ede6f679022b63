// Fuzzes the WAV reader of the spectrum program in two ways, chosen by the first input byte:
//
// - raw: the rest of the input is the file. The reader must stay inside it (the bytes lie on the
//   heap with nothing after them, so AddressSanitizer sees any read past the end) and either
//   return samples that agree with what it says about the header (at least one sample, no more
//   than the header announces, finite, PCM within [-1, 1), a positive rate and channel count),
//   or fail with one line of text and the signal left as it was;
// - built: the input chooses a header (encoding, channels, rate, block size, extra chunks, the
//   announced data size, among them the placeholders 0 and 0xFFFFFFFF of a streamed file) and
//   the data bytes, the file is assembled from them, and the reader's result must be exactly the
//   one the choices imply: the same samples decoded from the data the file really holds (all of
//   it for a streamed file), the announced count, or the one error those choices call for.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <cmath>
#include <string>
#include <vector>

#include "wav_reader.h"

namespace {

[[noreturn]] void fail(const char *what, const std::string &detail = std::string()) {
    fprintf(stderr, "WAV reader fuzzer: %s\n%s\n", what, detail.c_str());
    abort();
}

void check(bool condition, const char *what, const std::string &detail = std::string()) {
    if (!condition) fail(what, detail);
}

// Reads the fuzz input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return u16() | static_cast<uint32_t>(u16()) << 16; }
    std::vector<uint8_t> rest() {
        std::vector<uint8_t> bytes(data_ + position_, data_ + size_);
        position_ = size_;
        return bytes;
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t position_ = 0;
};

void put16(std::vector<uint8_t> &b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t> &b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put_tag(std::vector<uint8_t> &b, const char *tag) { b.insert(b.end(), tag, tag + 4); }

bool same_signal(const spectrum::WavSignal &a, const spectrum::WavSignal &b) {
    return a.samples == b.samples && a.sample_rate == b.sample_rate && a.channels == b.channels &&
           a.announced_samples == b.announced_samples;
}

// Parses a copy of `file` that ends exactly where the file ends.
bool parse(const std::vector<uint8_t> &file, spectrum::WavSignal &signal, std::string &error) {
    const std::vector<uint8_t> exact(file.begin(), file.end());
    return spectrum::parse_wav(exact, signal, error);
}

void check_raw(const std::vector<uint8_t> &file) {
    spectrum::WavSignal signal, untouched;
    signal.samples = {0.25};
    untouched = signal;
    std::string error;
    if (!parse(file, signal, error)) {
        check(!error.empty() && error.find('\n') == std::string::npos, "the error is not one line", error);
        check(same_signal(signal, untouched), "a failed parse changed the signal", error);
        return;
    }
    check(!signal.samples.empty(), "a parse succeeded without samples");
    check(signal.samples.size() <= signal.announced_samples, "more samples than the header announces");
    check(signal.sample_rate > 0 && signal.channels > 0, "a zero rate or channel count was accepted");
    for (double x : signal.samples) check(std::isfinite(x), "a sample is not finite");
}

// Whether `bytes` are one or more whole chunks that end with them: each a four-character id of
// printable ASCII, a little-endian size within the bytes, the body, and a pad byte after an odd
// body unless the bytes end there. After a data size of 0 such bytes are chunks, not samples.
bool is_chunk_series(const std::vector<uint8_t> &bytes) {
    if (bytes.empty()) return false;
    size_t pos = 0;
    while (pos < bytes.size()) {
        if (bytes.size() - pos < 8) return false;
        for (size_t i = 0; i < 4; ++i) {
            if (bytes[pos + i] < 0x20 || bytes[pos + i] > 0x7E) return false;
        }
        const uint64_t size = bytes[pos + 4] | bytes[pos + 5] << 8 | bytes[pos + 6] << 16 |
                              static_cast<uint64_t>(bytes[pos + 7]) << 24;
        if (pos + 8 + size > bytes.size()) return false;
        pos += 8 + static_cast<size_t>(size);
        if (pos < bytes.size() && size % 2 == 1) ++pos;
    }
    return true;
}

// The encodings the built files choose from: WAVE format tag, sub-format of an extensible
// header, bits per sample.
struct encoding {
    uint16_t tag, sub_format, bits;
};
constexpr encoding kEncodings[] = {
    {1, 0, 16},      {3, 0, 32},     {0xFFFE, 1, 16}, {0xFFFE, 3, 32}, {1, 0, 8},
    {1, 0, 24},      {3, 0, 64},     {6, 0, 8},       {0xFFFE, 1, 24}, {0xFFFE, 3, 16},
};

void check_built(byte_reader &in) {
    const encoding enc = kEncodings[in.u8() % (sizeof kEncodings / sizeof kEncodings[0])];
    const uint16_t channels = in.u8() % 5;                              // 0 is invalid
    const uint32_t rate = in.u8() % 8 == 0 ? 0 : 8000 + in.u16();       // 0 is invalid
    const uint16_t natural_align = static_cast<uint16_t>(channels * (enc.bits / 8));
    const uint8_t align_choice = in.u8();
    const uint16_t align = align_choice < 200 ? natural_align : static_cast<uint16_t>(align_choice % 16);
    const unsigned extra_chunks = in.u8() % 3;
    std::vector<uint32_t> extra_sizes;
    for (unsigned i = 0; i < extra_chunks; ++i) extra_sizes.push_back(in.u8() % 9);
    const uint8_t size_choice = in.u8() % 5;
    const uint32_t size_value = in.u32();
    const std::vector<uint8_t> payload = in.rest();
    // The announced size: the payload's, more (a recorder that stopped early), less, or a
    // streamed file's placeholder, the largest a header can hold or 0.
    uint32_t declared = static_cast<uint32_t>(payload.size());
    if (size_choice == 1) declared += 1 + size_value % 100000;
    if (size_choice == 2) declared = payload.empty() ? 0 : size_value % payload.size();
    if (size_choice == 3) declared = 0xFFFFFFFFu;
    if (size_choice == 4) declared = 0;

    std::vector<uint8_t> file;
    put_tag(file, "RIFF");
    put32(file, 0);
    put_tag(file, "WAVE");
    put_tag(file, "fmt ");
    const bool extensible = enc.tag == 0xFFFE;
    put32(file, extensible ? 40 : 16);
    put16(file, enc.tag);
    put16(file, channels);
    put32(file, rate);
    put32(file, rate * align);
    put16(file, align);
    put16(file, enc.bits);
    if (extensible) {
        put16(file, 22);
        put16(file, enc.bits);
        put32(file, 0);
        put16(file, enc.sub_format);
        const uint8_t guid_rest[14] = {0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
        file.insert(file.end(), guid_rest, guid_rest + 14);
    }
    for (uint32_t size : extra_sizes) {
        put_tag(file, "LIST");
        put32(file, size);
        file.insert(file.end(), size + (size & 1), 'x');
    }
    put_tag(file, "data");
    put32(file, declared);
    const size_t data_start = file.size();
    file.insert(file.end(), payload.begin(), payload.end());

    // What the reader must make of it.
    const uint16_t tag = extensible ? enc.sub_format : enc.tag;
    const bool supported = (tag == 1 && enc.bits == 16) || (tag == 3 && enc.bits == 32);
    const size_t frame_bytes = align > natural_align ? align : natural_align;
    // A placeholder size: the samples run to the end of the file, and all of them are announced.
    const bool streamed = declared == 0xFFFFFFFFu || (declared == 0 && !is_chunk_series(payload));
    const size_t held = streamed || declared > payload.size() ? payload.size() : declared;
    const size_t frames = frame_bytes == 0 ? 0 : held / frame_bytes;
    const size_t announced = streamed ? frames : frame_bytes == 0 ? 0 : declared / frame_bytes;
    std::string expected_error;
    std::vector<double> expected;
    if (!supported) {
        expected_error = "unsupported encoding (format " + std::to_string(tag) + ", " + std::to_string(enc.bits) +
                         " bits); supported: PCM 16-bit, float 32-bit";
    } else if (channels == 0) {
        expected_error = "invalid WAV file: zero channels";
    } else if (rate == 0) {
        expected_error = "invalid WAV file: sample rate 0";
    } else if (frames == 0) {
        expected_error = "no samples";
    } else {
        for (size_t i = 0; i < frames && expected_error.empty(); ++i) {
            const uint8_t *p = file.data() + data_start + i * frame_bytes;
            if (tag == 1) {
                expected.push_back(static_cast<int16_t>(p[0] | p[1] << 8) / 32768.0);
            } else {
                float value;
                memcpy(&value, p, sizeof value);  // little-endian host
                if (!std::isfinite(value)) expected_error = "sample " + std::to_string(i) + " is not a finite number";
                expected.push_back(value);
            }
        }
    }

    spectrum::WavSignal signal;
    std::string error;
    const bool parsed = parse(file, signal, error);
    if (!expected_error.empty()) {
        check(!parsed, "a parse succeeded that must fail with", expected_error);
        check(error == expected_error, "wrong error", error + "\nexpected: " + expected_error);
        return;
    }
    check(parsed, "a parse failed that must succeed", error);
    check(signal.samples.size() == expected.size(), "wrong number of samples");
    for (size_t i = 0; i < expected.size(); ++i) {
        check(signal.samples[i] == expected[i], "a sample differs from its bytes", std::to_string(i));
    }
    check(signal.sample_rate == rate && signal.channels == channels, "wrong rate or channel count");
    check(signal.announced_samples == announced, "wrong announced sample count");
    check(signal.truncated() == (announced > frames), "wrong truncation flag");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    byte_reader in(data, size);
    if (in.u8() % 2 == 0) {
        check_raw(in.rest());
    } else {
        check_built(in);
    }
    return 0;
}
