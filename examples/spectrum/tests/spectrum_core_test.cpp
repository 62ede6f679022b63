// The spectrum program's parts: WAV parsing, analysis, peak finding, options and the SVG plot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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

TEST(WavReader, TakesTheWholeFramesOfAShortDataChunk) {
    wb::WavLayout layout;
    auto bytes = wb::build(layout, wb::pcm16({{0.5, 0.25, 0.125}}));
    bytes.pop_back();  // half of the last frame is missing, and the declared size is too large
    WavSignal s;
    std::string error;
    ASSERT_TRUE(parse_wav(bytes, s, error)) << error;
    EXPECT_EQ(s.samples, (std::vector<double>{0.5, 0.25}));
}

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
    std::vector<std::uint8_t> no_fmt = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'};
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
        std::string error;
        EXPECT_FALSE(parse_wav(c.bytes, s, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(Analysis, TransformLengthIsSmoothAndEven) {
    EXPECT_EQ(default_transform_length(1), 2);
    EXPECT_EQ(default_transform_length(9), 10);
    EXPECT_EQ(default_transform_length(25), 30);
    EXPECT_EQ(default_transform_length(97), 100);
    EXPECT_EQ(default_transform_length(48000), 48000);
    EXPECT_EQ(default_transform_length(0), 0);
}

TEST(Analysis, SineOnABinReadsItsAmplitude) {
    Spectrum s;
    std::string error;
    ASSERT_TRUE(analyse(wb::sine(1000, 0.5, 8000, 800), 8000, 800, s, error)) << error;
    ASSERT_EQ(s.level_db.size(), 401u);
    EXPECT_EQ(s.bin_width(), 10.0);
    EXPECT_NEAR(s.level_db[100], 20 * std::log10(0.5), 1e-9);
    EXPECT_LT(s.level_db[50], -200);
}

TEST(Analysis, RejectsOddLengths) {
    Spectrum s;
    std::string error;
    EXPECT_FALSE(analyse({1, 2, 3}, 8000, 7, s, error));
}

TEST(Peaks, StrongestFirstWithRefinedFrequency) {
    //                                 0    1    2    3    4    5    6    7    8
    const std::vector<double> level = {-50, -60, -10, -20, -80, -30, -30, -90, -5};
    const auto peaks = strongest_peaks(level, 2.0, 10);
    ASSERT_EQ(peaks.size(), 4u);
    EXPECT_EQ(peaks[0].bin, 8);  // edge bin: one neighbour
    EXPECT_EQ(peaks[1].bin, 2);
    EXPECT_EQ(peaks[2].bin, 5);  // plateau: the first bin of it
    EXPECT_EQ(peaks[3].bin, 0);
    // Parabola through (-60, -10, -20): vertex at 2 + 0.5*(-60+20)/(-60+20-20) = 2 + 1/3 bins.
    EXPECT_NEAR(peaks[1].frequency, 2.0 * (2 + 1.0 / 3), 1e-12);
    EXPECT_EQ(peaks[0].frequency, 16.0);
    EXPECT_EQ(strongest_peaks(level, 2.0, 2).size(), 2u);
}

struct OptionCase {
    std::vector<const char *> args;
    const char *error;
};

TEST(Options, ParsesValidCommandLines) {
    const char *argv[] = {"spectrum", "-n", "4096", "--peaks=3", "--svg", "out.svg", "in.wav"};
    Options o;
    std::string error;
    ASSERT_TRUE(parse_options(7, argv, o, error)) << error;
    EXPECT_EQ(o.transform_length, 4096);
    EXPECT_EQ(o.peak_count, 3);
    EXPECT_EQ(o.svg_path, "out.svg");
    EXPECT_EQ(o.wav_path, "in.wav");
}

TEST(Options, RejectsBadCommandLines) {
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
    };
    for (const OptionCase &c : cases) {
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
    ASSERT_TRUE(analyse(wb::sine(1000, 0.5, 8000, 8000), 8000, 8000, s, error));
    const auto peaks = strongest_peaks(s.level_db, s.bin_width(), 1);
    const std::string svg = render_svg(s, peaks, "Test <plot>");
    EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(svg.find(">Frequency (Hz)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Magnitude (dB)</text>"), std::string::npos);
    EXPECT_NE(svg.find(">Test &lt;plot&gt;</text>"), std::string::npos);
    EXPECT_NE(svg.find(">4000</text>"), std::string::npos);  // last frequency tick
    EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
    const size_t start = svg.find("points=\"");
    const size_t end = svg.find('"', start + 8);
    const std::string points = svg.substr(start + 8, end - start - 8);
    EXPECT_LE(std::count(points.begin(), points.end(), ','), 700);
}

}  // namespace
