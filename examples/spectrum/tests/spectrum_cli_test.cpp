// The spectrum program as a user runs it: output table, exit status and error messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "builtin_signal.h"
#include "wav_builder.h"

extern char **environ;

namespace {

namespace fs = std::filesystem;
namespace wb = wav_builder;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SpectrumProgram : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("spectrum_cli_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        const fs::path path = dir_ / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    Outcome run(const std::vector<std::string> &args) {
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {SPECTRUM_COMMAND};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        for (std::string &a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid;
        Outcome r;
        if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // Bad input: status 1, nothing on standard output, exactly this one line on standard error.
    void expect_error(const std::vector<std::string> &args, const std::string &line) {
        const Outcome r = run(args);
        EXPECT_EQ(r.status, 1) << line;
        EXPECT_EQ(r.err, "spectrum: " + line + "\n");
        EXPECT_EQ(r.out, "");
    }

    fs::path dir_;
};

struct Row {
    double frequency;
    double level_db;
};

// The table rows of a successful run; every other line must be one of the known header lines.
std::vector<Row> table_rows(const std::string &out) {
    static const std::regex row(R"(^ *([0-9]+)  +([0-9]+\.[0-9]{2})  +(-?[0-9]+\.[0-9]{2})$)");
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            EXPECT_EQ(std::stoul(m[1]), rows.size() + 1) << line;
            rows.push_back(Row{std::stod(m[2]), std::stod(m[3])});
        } else {
            EXPECT_TRUE(line.rfind("Signal: ", 0) == 0 || line.rfind("Transform: real, length ", 0) == 0 ||
                        line == "peak  frequency (Hz)  magnitude (dB)" || line.rfind("Plot written to ", 0) == 0)
                << line;
        }
    }
    return rows;
}

TEST_F(SpectrumProgram, BuiltInSignalShowsTheTonesPutIn) {
    const Outcome r = run({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("Transform: real, length 48000, bin width 1 Hz, Hann window over 48000 samples\n"),
              std::string::npos);
    const auto rows = table_rows(r.out);
    const auto &tones = spectrum::builtin_tones();
    ASSERT_EQ(rows.size(), tones.size());
    for (size_t i = 0; i < tones.size(); ++i) {
        EXPECT_NEAR(rows[i].frequency, tones[i].frequency, 1.0) << i;  // one bin is 1 Hz
        EXPECT_NEAR(rows[i].level_db, 20 * std::log10(tones[i].amplitude), 0.05) << i;
    }
}

TEST_F(SpectrumProgram, WavFilesOfEachEncoding) {
    const int rate = 8000, count = 7000;  // 7000 samples: transform length 7200
    const auto a = wb::sine(1234.5, 0.5, rate, count);
    const auto b = wb::sine(300, 0.9, rate, count);
    wb::WavLayout pcm;
    pcm.rate = rate;
    pcm.channels = 2;
    wb::WavLayout flt = pcm;
    flt.format = 3;
    flt.bits = 32;
    for (const auto &path : {file("pcm.wav", wb::build(pcm, wb::pcm16({a, b}))),
                             file("float.wav", wb::build(flt, wb::float32({a, b})))}) {
        const Outcome r = run({"--peaks", "1", path.string()});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("(channel 1 of 2), 7000 samples at 8000 Hz\n"), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("Transform: real, length 7200, "), std::string::npos) << r.out;
        const auto rows = table_rows(r.out);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_NEAR(rows[0].frequency, 1234.5, 8000.0 / 7200);
    }
}

TEST_F(SpectrumProgram, LengthOptionAndSvgPlot) {
    wb::WavLayout layout;
    layout.rate = 8000;
    const auto path = file("tone.wav", wb::build(layout, wb::pcm16({wb::sine(1000, 0.5, 8000, 8000)})));
    const fs::path svg = dir_ / "plot.svg";
    const Outcome r = run({"-n", "4096", "-p", "3", "--svg", svg.string(), path.string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Transform: real, length 4096, bin width 1.95312 Hz, Hann window over 4096 samples\n"),
              std::string::npos) << r.out;
    EXPECT_EQ(table_rows(r.out).size(), 3u);
    EXPECT_NE(r.out.find("Plot written to " + svg.string() + "\n"), std::string::npos);
    const std::string text = slurp(svg);
    EXPECT_NE(text.find(">Frequency (Hz)</text>"), std::string::npos);
    EXPECT_NE(text.find(">Magnitude (dB)</text>"), std::string::npos);
}

TEST_F(SpectrumProgram, BadInputGivesOneLineAndStatusOne) {
    wb::WavLayout pcm24;
    pcm24.bits = 24;
    const auto missing = (dir_ / "missing.wav").string();
    const auto text = file("notes.txt", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n', '!', '!'}).string();
    const auto unsupported = file("pcm24.wav", wb::build(pcm24, {1, 2, 3, 4, 5, 6})).string();
    const auto empty = file("empty.wav", wb::build(wb::WavLayout{}, {})).string();
    const auto zero_bytes = file("zero.wav", {}).string();

    expect_error({missing}, "cannot open '" + missing + "': No such file or directory");
    expect_error({text}, "'" + text + "': not a WAV file");
    expect_error({zero_bytes}, "'" + zero_bytes + "': not a WAV file");
    expect_error({unsupported}, "'" + unsupported +
                                    "': unsupported encoding (format 1, 24 bits); supported: PCM 16-bit, float 32-bit");
    expect_error({empty}, "'" + empty + "': no samples");
    expect_error({dir_.string()}, "cannot read '" + dir_.string() + "'");
    expect_error({"--peaks", "0"}, "invalid number of peaks '0' (1 to 100000 expected)");
    expect_error({"--length", "1001"}, "invalid transform length '1001' (an even number of at least 2 expected)");
    expect_error({"--length", "2147483646"},
                 "cannot make a real transform of length 2147483646 (too long or out of memory)");
    expect_error({"--frobnicate"}, "unknown option '--frobnicate' (try --help)");
    expect_error({"--svg"}, "option --svg needs a value");
    expect_error({"--svg", (dir_ / "no" / "such" / "dir.svg").string()},
                 "cannot write '" + (dir_ / "no" / "such" / "dir.svg").string() + "': No such file or directory");
}

TEST_F(SpectrumProgram, HelpGoesToStandardOutput) {
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: spectrum [options] [FILE.wav]\n", 0), 0u);
    EXPECT_EQ(r.err, "");
}

}  // namespace
