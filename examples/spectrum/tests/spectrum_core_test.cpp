// The spectrum program's parts: WAV parsing, analysis, peak finding, options and the SVG plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "analysis.h"
#include "options.h"
#include "peaks.h"
#include "svg_plot.h"
#include "wav_builder.h"
#include "wav_reader.h"

namespace {

using namespace spectrum;
namespace wb = wav_builder;

// The first channel's values are exact multiples of 1/32768 (0.5 is 16384/32768, -1.0 is
// -32768/32768), so the samples can be compared with EXPECT_EQ and no tolerance. The second
// channel holds 0.1, 0.2 and 0.3 so that a reader that mixed or interleaved the channels would
// fail.
TEST(WavReader, ReadsPcm16FirstChannel) {
    wb::WavLayout layout;
    layout.channels = 2;
    layout.rate = 44100;
    layout.extra_chunk = true;
    const auto bytes = wb::build(layout, wb::pcm16({{0.5, -0.25, -1.0}, {0.1, 0.2, 0.3}}));
    WavSignal s;
    std::string error;
    ASSERT_TRUE(parse_wav(bytes, s, error)) << error;
    EXPECT_EQ(s.sample_rate, 44100);
    EXPECT_EQ(s.channels, 2);
    EXPECT_EQ(s.samples, (std::vector<double>{0.5, -0.25, -1.0}));
}

TEST(WavReader, ReadsFloat32PlainAndExtensible) {
    // Format 3 is IEEE float. 0xFFFE is the extensible format, where the real encoding is in the
    // sub-format field, here 3 as well, so both headers must give the same samples.
    for (unsigned format : {3u, 0xFFFEu}) {
        wb::WavLayout layout;
        layout.format = format;
        layout.sub_format = 3;
        layout.bits = 32;
        const auto bytes = wb::build(layout, wb::float32({{0.75, -0.5}}));
        WavSignal s;
        std::string error;
        ASSERT_TRUE(parse_wav(bytes, s, error)) << error;
        EXPECT_EQ(s.samples, (std::vector<double>{0.75, -0.5}));
    }
}

// One input for the two tests of data chunk sizes: the file's bytes, the first-channel samples
// expected from it, and the count the parser must report as announced. For a stopped recording
// announced is larger than samples.size(); for streamed files the two are equal.
struct ShortData {
    const char *name;
    std::vector<std::uint8_t> bytes;
    std::vector<double> samples;
    std::size_t announced;
};

TEST(WavReader, ReadsAsFarAsAShortDataChunkGoes) {
    wb::WavLayout mono;
    wb::WavLayout stereo;
    stereo.channels = 2;
    wb::WavLayout flt;
    flt.format = 3;
    flt.bits = 32;
    const auto three = wb::pcm16({{0.5, 0.25, 0.125}});
    // Takes the vector by value, so the caller's bytes stay whole, and drops bytes from the end of
    // the file, where the sample data lies. drop must not exceed the size, since the unsigned
    // subtraction would wrap.
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    // Makes the data chunk header state a size in bytes that need not match the data built after
    // it. For 16-bit mono, 2000 announces 1000 samples; for 32-bit float, 16 announces 4.
    auto announcing = [](wb::WavLayout layout, long long size) {
        layout.data_size = size;
        return layout;
    };
    // Only whole frames inside the announced size count. The stereo case has two frames of 4
    // bytes; with 2 bytes cut, 6 remain, which is one frame read of two announced. In the odd case
    // 5 of the 6 bytes are announced, so 5 / 2 gives 2 samples, and the third is ignored although
    // its bytes are there; nothing is missing then.
    const std::vector<ShortData> cases = {
        {"whole file", wb::build(mono, three), {0.5, 0.25, 0.125}, 3},
        {"half of the last sample missing", cut(wb::build(mono, three), 1), {0.5, 0.25}, 3},
        {"recorder stopped after 2 of 1000", wb::build(announcing(mono, 2000), wb::pcm16({{0.5, -0.5}})),
         {0.5, -0.5}, 1000},
        {"stereo cut inside a frame", cut(wb::build(stereo, wb::pcm16({{0.5, 0.75}, {0.1, 0.2}})), 2),
         {0.5}, 2},
        {"float stopped after 1 of 4", wb::build(announcing(flt, 16), wb::float32({{0.75}})), {0.75}, 4},
        {"odd size, complete", wb::build(announcing(mono, 5), three), {0.5, 0.25}, 2},
    };
    for (const ShortData &c : cases) {
        WavSignal s;
        std::string error;
        ASSERT_TRUE(parse_wav(c.bytes, s, error)) << c.name << ": " << error;
        EXPECT_EQ(s.samples, c.samples) << c.name;
        EXPECT_EQ(s.announced_samples, c.announced) << c.name;
        // The expected flag follows from the case itself: 1000 announced against 2 read is
        // truncated, 2 against 2 is not.
        EXPECT_EQ(s.truncated(), c.announced > c.samples.size()) << c.name;
    }
}

// Streamed files: the recorder wrote a placeholder data size, 0 or 0xFFFFFFFF, and the samples
// run to the end of the file; they are all read, whole samples only, and none counts as missing.
// A data size of 0 followed by chunks that end with the file is an empty data chunk.
TEST(WavReader, StreamedDataRunsToTheEndOfTheFile) {
    wb::WavLayout mono;
    wb::WavLayout stereo;
    stereo.channels = 2;
    wb::WavLayout flt;
    flt.format = 3;
    flt.bits = 32;
    // Puts the placeholder in the data chunk header while the real samples still follow it, as a
    // recorder leaves a file when it cannot go back to fill in the size.
    const auto streamed = [](wb::WavLayout layout, std::uint32_t placeholder) {
        layout.data_size = placeholder;
        return layout;
    };
    const auto cut = [](std::vector<std::uint8_t> bytes, std::size_t drop) {
        bytes.resize(bytes.size() - drop);
        return bytes;
    };
    const auto three = wb::pcm16({{0.5, 0.25, 0.125}});
    // Overwrites bytes 4 to 7, the little-endian RIFF size that follows the "RIFF" tag, lowest
    // byte first. The cases that use it pair one placeholder in the RIFF header with the other in
    // the data chunk, so the parser cannot rely on the two agreeing.
    const auto with_riff_size = [](std::vector<std::uint8_t> bytes, std::uint32_t size) {
        for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
        return bytes;
    };
    // With a placeholder there is no real announced count, so it must equal the number of samples
    // read. Three samples less one byte leave 5 bytes, hence 2 samples and 2 announced, where the
    // same cut under a true size in the test above still announces 3.
    const std::vector<ShortData> cases = {
        {"size 0xFFFFFFFF", wb::build(streamed(mono, 0xFFFFFFFF), three), {0.5, 0.25, 0.125}, 3},
        {"size 0", wb::build(streamed(mono, 0), three), {0.5, 0.25, 0.125}, 3},
        {"size 0, RIFF size 0xFFFFFFFF", with_riff_size(wb::build(streamed(mono, 0), three), 0xFFFFFFFF),
         {0.5, 0.25, 0.125}, 3},
        {"size 0xFFFFFFFF, RIFF size 0", with_riff_size(wb::build(streamed(mono, 0xFFFFFFFF), three), 0),
         {0.5, 0.25, 0.125}, 3},
        {"size 0, half of the last sample missing", cut(wb::build(streamed(mono, 0), three), 1), {0.5, 0.25}, 2},
        {"size 0xFFFFFFFF, stereo cut inside a frame",
         cut(wb::build(streamed(stereo, 0xFFFFFFFF), wb::pcm16({{0.5, 0.75}, {0.1, 0.2}})), 2), {0.5}, 1},
        {"size 0, float after a LIST chunk", [&] {
             // Two layout fields need setting, so the bytes are built in a lambda called on the
             // spot. The extra chunk checks that the data is found by walking the chunks and not
             // at a fixed offset.
             wb::WavLayout layout = streamed(flt, 0);
             layout.extra_chunk = true;
             return wb::build(layout, wb::float32({{0.75, -1.5}}));
         }(),
         {0.75, -1.5}, 2},
    };
    for (const ShortData &c : cases) {
        WavSignal s;
        std::string error;
        ASSERT_TRUE(parse_wav(c.bytes, s, error)) << c.name << ": " << error;
        EXPECT_EQ(s.samples, c.samples) << c.name;
        EXPECT_EQ(s.announced_samples, c.announced) << c.name;
        EXPECT_FALSE(s.truncated()) << c.name;
    }

    // Size 0 with nothing after it, or with chunks after it that end with the file: no samples.
    std::vector<std::uint8_t> chunks_after = wb::build(streamed(mono, 0), {});
    // RIFF chunks are padded to an even length, but the pad byte is not counted in the size: this
    // body is 5 bytes long and takes up 6. A walk that forgot the pad would look for the next tag
    // one byte early and take these chunks for samples.
    wb::put_tag(chunks_after, "LIST");
    wb::put32(chunks_after, 5);
    chunks_after.insert(chunks_after.end(), {'a', 'b', 'c', 'd', 'e', 0});  // body and pad byte
    // This chunk's 3 bytes end exactly at the end of the file, with no pad. The walk must accept
    // that too, or it would not see that the chunks end with the file.
    wb::put_tag(chunks_after, "id3 ");
    wb::put32(chunks_after, 3);
    chunks_after.insert(chunks_after.end(), {'x', 'y', 'z'});  // the last pad byte left out
    // Both files must fail in the same way: a bare data header of size 0 has nothing to run on to,
    // and in the other the bytes after it are chunks, not audio.
    for (const auto &bytes : {wb::build(streamed(mono, 0), {}), chunks_after}) {
        WavSignal s;
        std::string error;
        EXPECT_FALSE(parse_wav(bytes, s, error));
        EXPECT_EQ(error, "no samples");
    }
}

// Reading stops past the limit with an error naming the input; the limit itself is allowed.
TEST(WavReader, StreamLongerThanTheLimitIsRefused) {
    // 1000 samples of 2 bytes plus the headers: a little over 2000 bytes, far below the 1 MiB
    // limit used further down.
    const auto bytes = wb::build(wb::WavLayout{}, wb::pcm16({wb::sine(100, 0.5, 8000, 1000)}));
    // A file of its own (tmpfile() writes to the root directory on Windows, which may be closed).
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("spectrum_limit_" + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) + ".wav");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // fopen below reads the file. Binary mode keeps Windows from turning bytes of value 10 into
    // line ends.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
    // The limits are the exact size, which must pass, one byte less, which must be refused, and
    // 1048576 bytes, where the file ends long before the limit.
    for (const std::size_t limit : {bytes.size(), bytes.size() - 1, std::size_t{1} << 20}) {
        // The file is opened again for each limit, because reading moves the stream's position and
        // the next round must start at the first byte.
        std::FILE *stream = std::fopen(path.string().c_str(), "rb");
        ASSERT_NE(stream, nullptr);
        WavSignal s;
        std::string error;
        const bool read = read_wav_stream(stream, "standard input", limit, s, error);
        // The stream belongs to the caller, so it is closed here whether or not the read
        // succeeded, and before the checks.
        std::fclose(stream);
        if (limit >= bytes.size()) {
            EXPECT_TRUE(read) << error;
            EXPECT_EQ(s.samples.size(), 1000u);
        } else {
            EXPECT_FALSE(read);
            EXPECT_EQ(error, "standard input is longer than " + std::to_string(limit) +
                                 " bytes, the most this program reads");
        }
    }
    std::filesystem::remove(path);
    // 268435456 is 256 * 1024 * 1024, or 256 MiB. Writing the number out means a change to the
    // constant has to be made here too.
    EXPECT_EQ(kMaxWavBytes, 268435456u);
    // A lone "-" stands for standard input and is named in words; a path is put in single quotes,
    // so that one with spaces reads as a single name in messages.
    EXPECT_EQ(input_name("-"), "standard input");
    EXPECT_EQ(input_name("a b.wav"), "'a b.wav'");
}

// One malformed or unsupported file and the complete message it must give. The text is compared
// whole, so rewording a message in the reader means changing it here.
struct BadWav {
    const char *name;
    std::vector<std::uint8_t> bytes;
    const char *error;
};

TEST(WavReader, RejectsBadInput) {
    wb::WavLayout pcm8;
    pcm8.bits = 8;
    wb::WavLayout pcm24;
    pcm24.bits = 24;
    wb::WavLayout alaw;
    alaw.format = 6;
    alaw.bits = 8;
    wb::WavLayout float64;
    float64.format = 3;
    float64.bits = 64;
    wb::WavLayout no_channels;
    no_channels.channels = 0;
    wb::WavLayout float32;
    float32.format = 3;
    float32.bits = 32;
    // A RIFF header whose size of 4 covers just the "WAVE" tag: it is recognised as WAV but has no
    // chunks, which sets its message apart from the plain "not a WAV file".
    std::vector<std::uint8_t> no_fmt = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // Each case is meant to fail for one reason. The 24-bit data is one whole sample, so the
    // encoding is what gets refused and not a short chunk. "half a frame" has a single byte where
    // a 16-bit sample needs two. The NaN is the second value and is reported as sample 1, so the
    // message counts from zero.
    const std::vector<BadWav> cases = {
        {"empty", {}, "not a WAV file"},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '\n'}, "not a WAV file"},
        {"no fmt", no_fmt, "not a WAV file: no format chunk"},
        {"pcm 8", wb::build(pcm8, {1, 2, 3}), "unsupported encoding (format 1, 8 bits); supported: PCM 16-bit, float 32-bit"},
        {"pcm 24", wb::build(pcm24, {1, 2, 3}), "unsupported encoding (format 1, 24 bits); supported: PCM 16-bit, float 32-bit"},
        {"a-law", wb::build(alaw, {1, 2}), "unsupported encoding (format 6, 8 bits); supported: PCM 16-bit, float 32-bit"},
        {"float 64", wb::build(float64, std::vector<std::uint8_t>(16)), "unsupported encoding (format 3, 64 bits); supported: PCM 16-bit, float 32-bit"},
        {"no samples", wb::build(wb::WavLayout{}, {}), "no samples"},
        {"half a frame", wb::build(wb::WavLayout{}, {7}), "no samples"},
        {"zero channels", wb::build(no_channels, {1, 2}), "invalid WAV file: zero channels"},
        {"nan", wb::build(float32, wb::float32({{0.0, std::nan("")}})), "sample 1 is not a finite number"},
    };
    for (const BadWav &c : cases) {
        WavSignal s;
        // The signal starts with a known sample so that the last check can show a failed parse
        // leaves the caller's signal as it was. A parser that filled it while still checking would
        // fail here.
        s.samples = {0.5};
        std::string error;
        EXPECT_FALSE(parse_wav(c.bytes, s, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
        EXPECT_EQ(s.samples, std::vector<double>{0.5}) << c.name << ": a failed parse changed the signal";
    }
}

// The result is the next even length whose prime factors are 2, 3 and 5 at most. From 25, 26 has
// the factor 13, 27 is odd and 28 has the factor 7, so 30 is taken; from 97, 98 is 2 * 7 * 7, so
// 100 is taken. 48000 already qualifies and stays, and 0 stays 0.
TEST(Analysis, TransformLengthIsSmoothAndEven) {
    EXPECT_EQ(default_transform_length(1), 2);
    EXPECT_EQ(default_transform_length(9), 10);
    EXPECT_EQ(default_transform_length(25), 30);
    EXPECT_EQ(default_transform_length(97), 100);
    EXPECT_EQ(default_transform_length(48000), 48000);
    EXPECT_EQ(default_transform_length(0), 0);
}

// 800 samples at 8000 Hz give bins of 10 Hz and 800 / 2 + 1 = 401 levels. The 1000 Hz sine makes
// exactly 100 cycles, so it falls on bin 100 and reads 20 * log10(0.5), about -6.02 dB. Bin 50 is
// far from the tone, so all it may hold is rounding noise, below -200 dB.
TEST(Analysis, SineOnABinReadsItsAmplitude) {
    Spectrum s;
    std::string error;
    ASSERT_TRUE(analyse(wb::sine(1000, 0.5, 8000, 800), 8000, 800, s, error)) << error;
    ASSERT_EQ(s.level_db.size(), 401u);
    EXPECT_EQ(s.bin_width(), 10.0);
    EXPECT_NEAR(s.level_db[100], 20 * std::log10(0.5), 1e-9);
    EXPECT_LT(s.level_db[50], -200);
}

// An odd transform length is refused by both functions. With a valid length of 8, a segment of 10
// is too long and one of 1 too short. The message is checked right after the long segment, since
// the next call may write to error again.
TEST(Analysis, RejectsBadLengths) {
    Spectrum s;
    std::string error;
    EXPECT_FALSE(analyse({1, 2, 3}, 8000, 7, s, error));
    EXPECT_FALSE(analyse_averaged({1, 2, 3}, 8000, 2, 7, s, error));
    EXPECT_FALSE(analyse_averaged({1, 2, 3}, 8000, 10, 8, s, error));
    EXPECT_EQ(error, "segment length must be at least 2 and at most the transform length");
    EXPECT_FALSE(analyse_averaged({1, 2, 3}, 8000, 1, 8, s, error));
}

// A deterministic test signal: two sines and noise.
std::vector<double> mixed_signal(int count) {
    std::vector<double> x = wb::sine(1234.5, 0.5, 8000, count);
    const std::vector<double> y = wb::sine(300, 0.25, 8000, count);
    // The unsigned arithmetic wraps at 32 bits by definition, so the noise is the same on each run
    // and platform.
    std::uint32_t state = 12345;
    for (int i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits divided by 2^24 = 16777216 give a value from 0 up to but not including
        // 1. Shifted and scaled, the noise lies between -0.005 and 0.005, small beside sines of
        // 0.5 and 0.25.
        x[i] += y[i] + (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 0.01;
    }
    return x;
}

// A signal length with a segment and a transform length that leave room for just one segment, so
// averaging must reduce to a plain transform.
struct SingleCase {
    const char *name;
    int samples, segment, transform;
    int used;  // samples the single transform covers
};

TEST(Analysis, OneSegmentIsTheSingleTransformBitForBit) {
    // A segment longer than the signal shrinks to it: 9000 becomes 7000, and segment_length
    // reports that. In the third case the step is 400, so a second segment would need samples up
    // to 1200; with 1199 there is only the first, and the last 399 samples go unused.
    const std::vector<SingleCase> cases = {
        {"segment = signal", 7000, 7000, 7200, 7000},
        {"segment longer than the signal", 7000, 9000, 9000, 7000},
        {"room for one segment only", 1199, 800, 800, 800},
        {"two samples", 2, 2, 2, 2},
    };
    for (const SingleCase &c : cases) {
        const std::vector<double> x = mixed_signal(c.samples);
        Spectrum single, averaged;
        std::string error;
        // The plain analysis gets just the samples that the averaged one should cover, counted
        // from the start of the signal.
        const std::vector<double> used(x.begin(), x.begin() + c.used);
        ASSERT_TRUE(analyse(used, 8000, c.transform, single, error)) << c.name << ": " << error;
        ASSERT_TRUE(analyse_averaged(x, 8000, c.segment, c.transform, averaged, error)) << c.name << ": " << error;
        EXPECT_EQ(averaged.segment_count, 1) << c.name;
        EXPECT_EQ(averaged.segment_length, c.used) << c.name;
        // Exact equality of the doubles is intended: one segment must go through the same
        // arithmetic as analyse. Averaging that adds a rounding step, such as a detour through dB,
        // would break this.
        EXPECT_EQ(averaged.level_db, single.level_db) << c.name;
    }
}

TEST(Analysis, WelchAveragesThePowerOfHalfOverlappingSegments) {
    // Segments of 800 start at 0, 400, 800 and 1200: 2000 samples use all of them, and of 2399
    // the last 399 are left out.
    for (int total : {2000, 2399}) {
        // Both totals must give the same four segments: (2000 - 800) / 400 + 1 = 4, and 2399 is
        // one sample short of a fifth. The transform of 1000 is longer than the segment of 800,
        // which keeps the two lengths from being confused.
        const std::vector<double> x = mixed_signal(total);
        Spectrum welch;
        std::string error;
        ASSERT_TRUE(analyse_averaged(x, 8000, 800, 1000, welch, error)) << error;
        EXPECT_EQ(welch.segment_count, 4);
        EXPECT_EQ(welch.segment_step, 400);
        EXPECT_EQ(welch.segment_length, 800);
        EXPECT_EQ(welch.transform_length, 1000);
        std::vector<double> power(501, 0.0);
        for (int start : {0, 400, 800, 1200}) {
            Spectrum one;
            ASSERT_TRUE(analyse(std::vector<double>(x.begin() + start, x.begin() + start + 800), 8000, 1000, one,
                                error));
            // Levels are turned back into power, 10^(dB / 10), before averaging, and each of the
            // four segments adds a quarter. Averaging the dB values instead would give a lower
            // result wherever the segments differ.
            for (int k = 0; k <= 500; ++k) power[k] += std::pow(10.0, one.level_db[k] / 10) / 4;
        }
        ASSERT_EQ(welch.level_db.size(), 501u);
        // Unlike the single-segment test this one needs a tolerance, since the expected values
        // went from power to dB and back.
        for (int k = 0; k <= 500; ++k) EXPECT_NEAR(welch.level_db[k], 10 * std::log10(power[k]), 1e-9) << k;
    }
}

TEST(Analysis, SteadySineOnABinReadsItsAmplitudeAfterAveraging) {
    Spectrum s;
    std::string error;
    ASSERT_TRUE(analyse_averaged(wb::sine(1000, 0.5, 8000, 4000), 8000, 800, 800, s, error)) << error;
    // (4000 - 800) / 400 + 1 = 9 segments. The sine has 8 samples per cycle, so a step of 400 is
    // 50 whole cycles and each segment sees the same wave; the average therefore keeps the
    // amplitude.
    EXPECT_EQ(s.segment_count, 9);
    EXPECT_NEAR(s.level_db[100], 20 * std::log10(0.5), 1e-9);
    EXPECT_LT(s.level_db[50], -200);
}

// A row of levels with the indices of its local maxima in rising order and, in the same order, the
// prominence of each.
struct MaximaCase {
    const char *name;
    std::vector<double> level;
    std::vector<int> maxima;
    std::vector<double> prominence;  // of each maximum
};

TEST(Peaks, LocalMaximaAndTheirProminence) {
    // Prominence is the height above the higher of two bases, each the lowest level on one side
    // before higher ground or the edge. In "the higher of the two bases", index 3 at -30 has -50
    // on its left before -10 and -34 on its right before -5, so it stands 4 above -34. Ground of
    // equal height does not stop the search: both peaks of 5 reach down to 0.
    const std::vector<MaximaCase> cases = {
        {"three peaks", {0, 5, 1, 8, 2, 3, 0}, {1, 3, 5}, {4, 8, 1}},
        {"odd flat top: its middle", {0, 4, 4, 4, 1, 6, 0}, {2, 5}, {3, 6}},
        {"even flat top: the lower middle", {0, 4, 4, 1}, {1}, {3}},
        {"edges are never peaks", {9, 1, 2, 1, 9}, {2}, {1}},
        {"rising to the end", {0, 3, 3}, {}, {}},
        {"equal height is no higher ground", {0, 5, 2, 5, 0}, {1, 3}, {5, 5}},
        {"the higher of the two bases", {-100, -10, -50, -30, -34, -5, -100}, {1, 3, 5}, {40, 4, 95}},
        {"too short", {1, 2}, {}, {}},
        {"empty", {}, {}, {}},
    };
    for (const MaximaCase &c : cases) {
        EXPECT_EQ(local_maxima(c.level), c.maxima) << c.name;
        const std::vector<double> all = prominences(c.level);
        // prominences gives one entry per level, not per peak, so it is indexed by bin below. What
        // it holds at bins that are not maxima is left unchecked.
        ASSERT_EQ(all.size(), c.level.size()) << c.name;
        for (size_t i = 0; i < c.maxima.size() && i < c.prominence.size(); ++i) {
            EXPECT_EQ(all[c.maxima[i]], c.prominence[i]) << c.name << ", peak at " << c.maxima[i];
        }
    }
}

// Levels in dB and the lowest prominence accepted, with the bins that should be reported.
struct PeakCase {
    const char *name;
    std::vector<double> level;
    double min_prominence;
    std::vector<int> bins;  // the peaks reported, strongest first
};

TEST(Peaks, OnlyProminentPeaksStrongestFirst) {
    // The maxima are bins 3, 5 and 7. Bin 7 at -8 stands 92 dB above the edges, while bins 3 and 5
    // rise just 2 dB above the dips next to them, so a bar of 6 dB leaves bin 7 alone.
    const std::vector<double> rippled_lobe = {-100, -60, -30, -10, -12, -9, -11, -8, -10, -20, -50, -100};
    // Bin 6 at -21 rises 3 dB from the dip of -24 between it and the top at bin 3. A bar of
    // exactly 3 still admits it, so the limit is inclusive.
    const std::vector<double> shoulder = {-100, -50, -20, 0, -20, -24, -21, -40, -100};
    // Prominences are 40, 4 and 95 for bins 1, 3 and 5. The order of the result goes by level: -5,
    // -10, then -30.
    const std::vector<double> uneven_valleys = {-100, -10, -50, -30, -34, -5, -100};
    const std::vector<PeakCase> cases = {
        {"neighbouring bins of one rippled lobe: one peak", rippled_lobe, 6, {7}},
        {"the same lobe, every ripple wanted", rippled_lobe, 2, {7, 5, 3}},
        {"two close tones with a dip between: two peaks", {-100, -40, -10, -40, -12, -45, -100}, 6, {2, 4}},
        {"a shoulder 3 dB high on the flank", shoulder, 6, {3}},
        {"the shoulder with a lower bar", shoulder, 3, {3, 6}},
        {"deep on one side, shallow on the other", uneven_valleys, 6, {5, 1}},
        {"exactly the prominence asked for", uneven_valleys, 4, {5, 1, 3}},
        {"equal levels: lower frequency first", {-100, -20, -60, -20, -100}, 6, {1, 3}},
    };
    for (const PeakCase &c : cases) {
        std::vector<int> bins;
        // The limit of 100 peaks is far above what these rows hold, so the prominence alone
        // decides what is left out.
        for (const Peak &p : strongest_peaks(c.level, 10.0, 100, c.min_prominence)) bins.push_back(p.bin);
        EXPECT_EQ(bins, c.bins) << c.name;
    }
    const std::vector<double> two = {-100, -40, -10, -40, -12, -45, -100};
    // Two peaks qualify, and the limit of 1 must keep the stronger. Its prominence is -10 - (-100)
    // = 90, since no higher ground lies on either side.
    const auto first = strongest_peaks(two, 10.0, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].bin, 2);
    EXPECT_EQ(first[0].prominence_db, 90);
}

TEST(Peaks, FrequencyAndLevelOfASineBetweenBins) {
    // 10 Hz bins; a sine of amplitude 0.5 near bin 100, on it or up to half a bin off.
    for (double offset : {0.0, 0.1, 0.25, 0.5, -0.3, -0.45}) {
        Spectrum s;
        std::string error;
        // An offset of 0.25 is 1002.5 Hz, and 0.5 lies midway between bins 100 and 101. Reporting
        // the bare bin would be up to 5 Hz off, and with a Hann window up to about 1.4 dB too low,
        // so the tolerances of 0.01 require interpolation between bins.
        const double frequency = 1000 + 10 * offset;
        ASSERT_TRUE(analyse(wb::sine(frequency, 0.5, 8000, 800), 8000, 800, s, error)) << error;
        const auto peaks = strongest_peaks(s.level_db, s.bin_width(), 1);
        ASSERT_EQ(peaks.size(), 1u);
        EXPECT_NEAR(peaks[0].frequency, frequency, 0.01) << offset;
        EXPECT_NEAR(peaks[0].level_db, 20 * std::log10(0.5), 0.01) << offset;
    }
}

// The arguments without the program name, which the test puts in front, and the whole message
// expected.
struct OptionCase {
    std::vector<const char *> args;
    const char *error;
};

TEST(Options, ParsesValidCommandLines) {
    // Covers the three ways to give a value: a short option, a long one with "=", and a long one
    // followed by its value. The input path stands on its own.
    const char *argv[] = {"spectrum", "-n", "4096", "--peaks=3", "--svg", "out.svg", "in.wav"};
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(7, argv, o, error)) << error;
    EXPECT_EQ(o.transform_length, 4096);
    EXPECT_EQ(o.peak_count, 3);
    EXPECT_EQ(o.svg_path, "out.svg");
    EXPECT_EQ(o.wav_path, "in.wav");
    // Options that were not given keep their defaults: a segment length of 0, a prominence of 6 dB
    // and a linear frequency axis.
    EXPECT_EQ(o.segment_length, 0);
    EXPECT_EQ(o.min_prominence_db, 6);
    EXPECT_FALSE(o.log_frequency);

    const char *averaged[] = {"spectrum", "--segment", "2048", "--prominence=3.5", "--log-frequency"};
    Options a;
    ASSERT_TRUE(parse_options(5, averaged, a, error)) << error;
    EXPECT_EQ(a.segment_length, 2048);
    EXPECT_EQ(a.min_prominence_db, 3.5);
    EXPECT_TRUE(a.log_frequency);
    // 2 and 0 are the smallest values accepted. The options object still holds 2048 and 3.5 from
    // the call before, so the checks also show that the new values replace them.
    const char *short_segment[] = {"spectrum", "-s", "2", "--prominence", "0"};
    ASSERT_TRUE(parse_options(5, short_segment, a, error)) << error;
    EXPECT_EQ(a.segment_length, 2);
    EXPECT_EQ(a.min_prominence_db, 0);
}

TEST(Options, RejectsBadCommandLines) {
    // The values sit at or just past the limits. 99999999999 does not fit in 32 bits and must be
    // refused, not wrapped to some other number. "-1" after --prominence is taken as its value,
    // not as an option. 1e3 would be within range, but exponents are not accepted.
    const std::vector<OptionCase> cases = {
        {{"--peaks", "0"}, "invalid number of peaks '0' (1 to 100000 expected)"},
        {{"-p", "abc"}, "invalid number of peaks 'abc' (1 to 100000 expected)"},
        {{"--length", "7"}, "invalid transform length '7' (an even number of at least 2 expected)"},
        {{"--length=-2"}, "invalid transform length '-2' (an even number of at least 2 expected)"},
        {{"-n", "99999999999"}, "invalid transform length '99999999999' (an even number of at least 2 expected)"},
        {{"--bogus"}, "unknown option '--bogus' (try --help)"},
        {{"--svg"}, "option --svg needs a value"},
        {{"a.wav", "b.wav"}, "more than one input file given"},
        {{"--help=yes"}, "option --help takes no value"},
        {{"--segment", "1"}, "invalid segment length '1' (a number of at least 2 expected)"},
        {{"-s", "4k"}, "invalid segment length '4k' (a number of at least 2 expected)"},
        {{"--segment"}, "option --segment needs a value"},
        {{"--prominence", "-1"}, "invalid prominence '-1' (a number of dB from 0 to 1000 expected)"},
        {{"--prominence=1e3"}, "invalid prominence '1e3' (a number of dB from 0 to 1000 expected)"},
        {{"--prominence", "1000.5"}, "invalid prominence '1000.5' (a number of dB from 0 to 1000 expected)"},
        {{"--prominence", "6.0.1"}, "invalid prominence '6.0.1' (a number of dB from 0 to 1000 expected)"},
        {{"--prominence", "."}, "invalid prominence '.' (a number of dB from 0 to 1000 expected)"},
        {{"--log-frequency=yes"}, "option --log-frequency takes no value"},
    };
    for (const OptionCase &c : cases) {
        // The first entry takes the program name's place, which the parser skips. The array has no
        // null pointer at its end, so parsing has to go by the count.
        std::vector<const char *> argv = {"spectrum"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options o;
        std::string error;
        EXPECT_FALSE(parse_options(static_cast<int>(argv.size()), argv.data(), o, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

TEST(SvgPlot, HasLabelledAxesAndOnePointPerColumnAtMost) {
    Spectrum s;
    std::string error;
    // 8000 samples give 4001 bins, far more than the 700 pixels of the plot's width, so the curve
    // has to be thinned out for the last check to pass.
    ASSERT_TRUE(analyse(wb::sine(1000, 0.5, 8000, 8000), 8000, 8000, s, error));
    const auto peaks = strongest_peaks(s.level_db, s.bin_width(), 1);
    const std::string svg = render_svg(s, peaks, "Test <plot>");
    // rfind with position 0 can match at the very start only, so this is a "starts with" test.
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find(">Frequency (Hz)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Magnitude (dB)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Test &lt;plot&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">4000</text>"), std::string::npos);  // last frequency tick
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const size_t start = svg.find("points=\"");
    // 8 is the length of points=" including the quote, so the substring runs from the first
    // coordinate to just before the closing quote.
    const size_t end = svg.find('"', start + 8);
    const std::string points = svg.substr(start + 8, end - start - 8);
    // Each point is written as "x,y", so the number of commas is the number of points.
    EXPECT_LE(std::count(points.begin(), points.end(), ','), 700);
}

// The plot's lines, for finding whole ones.
std::vector<std::string> lines_of(const std::string &text) {
    // Text after the last newline is dropped: "a\nb\n" gives "a" and "b", while "a\nb" gives "a"
    // alone.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Bins 100 Hz apart up to 800 Hz, the strongest at 0 dB: the plot's 700 x 334 area maps 0 Hz
// to x = 80 and 800 Hz to x = 780, 0 dB to y = 56 and -120 dB to y = 390.
Spectrum small_spectrum(int segment_count) {
    Spectrum s;
    s.transform_length = 16;
    s.segment_length = 16;
    s.segment_count = segment_count;
    // A single segment has no neighbour, so its step is 0. With more, 8 is half of the 16 samples
    // in a segment.
    s.segment_step = segment_count > 1 ? 8 : 0;
    s.sample_rate = 1600;
    // Nine levels, 16 / 2 + 1, for bins of 1600 / 16 = 100 Hz.
    s.level_db = {-100, -70, -50, -60, 0, -60, -90, -100, -100};
    return s;
}

// A spectrum and axis type to draw, with lines that must be in the SVG and lines that must not.
struct PlotCase {
    const char *name;
    Spectrum spectrum;
    bool log_frequency;
    std::vector<std::string> lines;  // each must be in the plot
    std::vector<std::string> absent;
};

TEST(SvgPlot, CaptionAxisAndNumberedPeakMarks) {
    // The peaks' values differ from the bins' on purpose: bin 4 is at 0 dB but its peak says -30.
    // The marks must follow the peak: 212.5 Hz gives x = 80 + 212.5 / 800 * 700 = 265.9, and -30
    // dB gives y = 56 + 30 / 120 * 334 = 139.5.
    const std::vector<Peak> peaks = {{4, 400, -30, 10}, {2, 212.5, -50, 5}};
    Spectrum slow_spectrum = small_spectrum(1);
    // 4 / 16 makes bins of 0.25 Hz, so the axis ends at 2 Hz and the tick labels need decimals.
    slow_spectrum.sample_rate = 4;
    const std::string welch_caption =
        "<text x=\"400\" y=\"40\" text-anchor=\"middle\">Hann window over 16 samples, Welch average of 3 "
        "segments 8 apart, transform length 16, bin width 100 Hz</text>";
    // The logarithmic axis starts at bin 1, because 0 Hz has no logarithm. From 100 to 800 Hz is
    // three octaves of 233.3 pixels each, so 200 Hz lies at x = 313.3 and 400 Hz at 546.7. The
    // polyline therefore has 8 points for 9 bins. Tick labels carry no trailing zeros: 0.5, not
    // 0.50.
    const std::vector<PlotCase> cases = {
        {"linear axis, Welch average",
         small_spectrum(3),
         false,
         {welch_caption,
          "<text x=\"430.0\" y=\"434.0\" text-anchor=\"middle\">Frequency (Hz)</text>",
          "<circle cx=\"430.0\" cy=\"139.5\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"430.0\" y=\"132.5\" text-anchor=\"middle\" fill=\"#c0392b\">1</text>",
          "<circle cx=\"265.9\" cy=\"195.2\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"265.9\" y=\"188.2\" text-anchor=\"middle\" fill=\"#c0392b\">2</text>",
          "<text x=\"80.0\" y=\"406.0\" text-anchor=\"middle\">0</text>",
          "<text x=\"780.0\" y=\"406.0\" text-anchor=\"middle\">800</text>"},
         {}},
        {"logarithmic axis from bin 1, one transform",
         small_spectrum(1),
         true,
         {"<text x=\"400\" y=\"40\" text-anchor=\"middle\">Hann window over 16 samples, one transform, "
          "transform length 16, bin width 100 Hz</text>",
          "<text x=\"430.0\" y=\"434.0\" text-anchor=\"middle\">Frequency (Hz, logarithmic)</text>",
          "<text x=\"80.0\" y=\"406.0\" text-anchor=\"middle\">100</text>",
          "<text x=\"313.3\" y=\"406.0\" text-anchor=\"middle\">200</text>",
          "<text x=\"621.8\" y=\"406.0\" text-anchor=\"middle\">500</text>",
          "<circle cx=\"546.7\" cy=\"139.5\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"546.7\" y=\"132.5\" text-anchor=\"middle\" fill=\"#c0392b\">1</text>",
          "<circle cx=\"333.7\" cy=\"195.2\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"333.7\" y=\"188.2\" text-anchor=\"middle\" fill=\"#c0392b\">2</text>",
          "<polyline fill=\"none\" stroke=\"#1f5fbf\" stroke-width=\"1\" points=\"80.0,250.8 313.3,195.2 "
          "449.8,223.0 546.7,56.0 621.8,223.0 683.2,306.5 735.0,334.3 780.0,334.3 \"/>"},
         {"<text x=\"80.0\" y=\"406.0\" text-anchor=\"middle\">0</text>", welch_caption}},
        {"logarithmic axis below 1 Hz: 0.25 Hz bins up to 2 Hz",
         slow_spectrum,
         true,
         {"<text x=\"313.3\" y=\"406.0\" text-anchor=\"middle\">0.5</text>",
          "<text x=\"546.7\" y=\"406.0\" text-anchor=\"middle\">1</text>",
          "<text x=\"780.0\" y=\"406.0\" text-anchor=\"middle\">2</text>"},
         {"<text x=\"313.3\" y=\"406.0\" text-anchor=\"middle\">0.50</text>"}},
    };
    for (const PlotCase &c : cases) {
        const std::vector<std::string> lines = lines_of(render_svg(c.spectrum, peaks, "Test", c.log_frequency));
        for (const std::string &line : c.lines) {
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << c.name << ": missing " << line;
        }
        for (const std::string &line : c.absent) {
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) == lines.end()) << c.name << ": unexpected " << line;
        }
        // Exactly two circles, one for each peak given, so no mark is drawn twice or added from
        // the spectrum itself.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string &l) { return l.rfind("<circle ", 0) == 0; }),
                  2)
            << c.name;
    }
}

// Two peaks three bins (1 pixel) apart: the weaker one's label moves where it overlaps no other,
// a line further up where there is room above (two lines here: one up still touches label 1),
// else below its dot.
TEST(SvgPlot, LabelsOfClosePeaksDoNotOverlap) {
    Spectrum s;
    s.transform_length = 4096;
    s.segment_length = 4096;
    s.segment_count = 1;
    s.sample_rate = 8000;  // bins 1.953125 Hz apart; 4000 Hz over 700 pixels
    // 4096 / 2 + 1 = 2049 bins, all at -100 dB except the ones set below.
    s.level_db.assign(2049, -100.0);
    s.level_db[1500] = 0;  // the top of the plot: 0 dB at y = 56, -120 dB at y = 390
    struct LabelCase {
        const char *name;
        double first_db, second_db;
        std::vector<std::string> lines;
    };
    // Labels normally sit 7 above the dot. For -32 dB that is y = 138.1, which meets label 1 at
    // 132.5; one line of 13 up, 125.1, still overlaps its 10 pixels of height, and two lines up,
    // 112.1, is clear. At -8 dB two lines up would be 45.3, above the plot's top at 56, so the
    // label goes 17 below the dot.
    const std::vector<LabelCase> cases = {
        {"room above", -30, -32,
         {"<circle cx=\"250.9\" cy=\"139.5\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"250.9\" y=\"132.5\" text-anchor=\"middle\" fill=\"#c0392b\">1</text>",
          "<circle cx=\"251.9\" cy=\"145.1\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"251.9\" y=\"112.1\" text-anchor=\"middle\" fill=\"#c0392b\">2</text>"}},
        {"at the top of the plot", -6, -8,
         {"<circle cx=\"250.9\" cy=\"72.7\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"250.9\" y=\"65.7\" text-anchor=\"middle\" fill=\"#c0392b\">1</text>",
          "<circle cx=\"251.9\" cy=\"78.3\" r=\"3\" fill=\"#c0392b\"/>",
          "<text x=\"251.9\" y=\"95.3\" text-anchor=\"middle\" fill=\"#c0392b\">2</text>"}},
    };
    for (const LabelCase &c : cases) {
        // Both cases write the same two bins, so the spectrum can be reused without resetting it.
        s.level_db[500] = c.first_db;
        s.level_db[503] = c.second_db;
        const std::vector<Peak> peaks = {{500, 500 * 1.953125, c.first_db, 70},
                                         {503, 503 * 1.953125, c.second_db, 68}};
        const std::vector<std::string> lines = lines_of(render_svg(s, peaks, "Test"));
        for (const std::string &line : c.lines) {
            EXPECT_TRUE(std::find(lines.begin(), lines.end(), line) != lines.end()) << c.name << ": missing " << line;
        }
    }
}

// Many peaks close together (every local maximum of a noisy spectrum): no two labels overlap,
// taking each as 7 pixels a digit wide and 10 pixels high above its baseline.
TEST(SvgPlot, NoTwoLabelsOverlapAmongManyPeaks) {
    Spectrum s;
    s.transform_length = 2048;
    s.segment_length = 2048;
    s.segment_count = 1;
    s.sample_rate = 8000;
    s.level_db.resize(1025);
    for (size_t k = 0; k < s.level_db.size(); ++k) {
        // A fast ripple of about 17 bins per cycle under a slow envelope, between -70 and -10 dB.
        // Over 1025 bins that makes about 60 ripples of very different height, so the peaks are
        // dense and spread over the plot.
        s.level_db[k] = -40 + 30 * std::sin(k * 0.37) * std::sin(k * 0.011);
    }
    // A prominence of 0 and a limit of 1000 let every local maximum through.
    const std::vector<Peak> peaks = strongest_peaks(s.level_db, s.bin_width(), 1000, 0);
    // Stops the test if there are too few peaks for labels to collide, since it would then prove
    // little.
    ASSERT_GT(peaks.size(), 50u);
    // The fill colour tells peak labels from tick and axis labels, which have none. The groups
    // capture x, the baseline y and the peak's number.
    static const std::regex label(
        R"re(^<text x="([0-9.]+)" y="([0-9.]+)" text-anchor="middle" fill="#c0392b">([0-9]+)</text>$)re");
    struct Box {
        double left, right, top, bottom;
    };
    std::vector<Box> boxes;
    for (const std::string &line : lines_of(render_svg(s, peaks, "Test"))) {
        std::smatch m;
        if (!std::regex_match(line, m, label)) continue;
        // The text is centred on x, so half its width is 3.5 pixels per digit: "12" at x = 100
        // covers 93 to 107.
        const double x = std::stod(m[1]), y = std::stod(m[2]), half = 3.5 * m[3].length();
        boxes.push_back({x - half, x + half, y - 10, y});
    }
    // Guards against an empty comparison: if the label's format changed and the pattern no longer
    // matched, the loops below would pass with nothing to check.
    EXPECT_GT(boxes.size(), 20u);
    for (size_t i = 0; i < boxes.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            const Box &a = boxes[i], &b = boxes[j];
            // Two boxes overlap when they do so in both directions at once. The comparisons are
            // strict, so labels whose edges just touch are accepted. SVG's y grows downwards,
            // which is why top is the smaller value.
            EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                << "labels " << i << " and " << j << " overlap";
        }
    }
}

}  // namespace
