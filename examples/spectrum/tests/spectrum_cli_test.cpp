// The spectrum program as a user runs it: output table, exit status and error messages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "wav_builder.h"

// Runs the spectrum program as a child process and checks its exit status, standard output,
// standard error and the plots it writes. Tests assemble WAV bytes with wav_builder and hand them
// over either as a file in a directory of their own or through a pipe to standard input. One
// helper spawns the child, feeds it, waits for it and returns what it left behind as an Outcome;
// the tests compare that with expected text or first split it into lines or table rows. The child
// gets this process's environment through environ, which POSIX leaves to the program to declare.
extern char **environ;

namespace {

namespace fs = std::filesystem;
namespace wb = wav_builder;

// The status stays -1 when the pipe or the child could not be created, a value no finished child
// gives, so a failed start cannot pass for an exit status of 0 or 1.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// Writes until all bytes are taken, because one write to a pipe may accept only part of them.
// Returns false once the reader is gone or on another error. A size of 0 returns true without
// touching `data`, so the pointer of an empty vector is fine here.
bool write_all(int fd, const std::uint8_t *data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        // A signal that interrupts the call before any byte is written is no failure: the same
        // bytes are tried again.
        if (written < 0 && errno == EINTR) continue;
        // Counting 0 as a failure keeps the loop from spinning without progress.
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

std::string slurp(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    // Inserting an empty or unopened file adds no characters and only sets the fail bit of `s`, so
    // the result is then an empty string, not an error.
    s << in.rdbuf();
    return s.str();
}

class SpectrumProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart, and the test name
        // keeps the tests within one process apart; without them the runs would overwrite each
        // other's stdout.txt and stderr.txt.
        dir_ = fs::temp_directory_path() /
               ("spectrum_cli_" + std::to_string(getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    // Also runs after a failed ASSERT in the test body, so inputs, plots and captured output go
    // away either way.
    void TearDown() override { fs::remove_all(dir_); }

    fs::path file(const std::string &name, const std::vector<std::uint8_t> &bytes) {
        const fs::path path = dir_ / name;
        // The stream is a temporary that is destroyed at the end of this statement, which flushes
        // and closes the file before a child can open it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()), bytes.size());
        return path;
    }

    // Runs the program with `args`; its standard input is a pipe that gets `input`, then
    // `zeros` zero bytes (as many as it takes before it stops reading), then its end.
    Outcome run(const std::vector<std::string> &args, const std::vector<std::uint8_t> &input = {},
                std::size_t zeros = 0) {
        // Output goes to files, not pipes, because the parent writes all of the input before it
        // looks at any output. With output pipes, a child blocked on a full one would stop
        // reading, and both sides would wait for each other.
        const fs::path out = dir_ / "stdout.txt", err = dir_ / "stderr.txt";
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) return Outcome{};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the child in the order they are added: the read end has to become
        // descriptor 0 before the original is closed.
        posix_spawn_file_actions_adddup2(&actions, pipe_ends[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
        // The child must not keep a copy of the write end, or it would never see the end of its
        // own standard input.
        posix_spawn_file_actions_addclose(&actions, pipe_ends[1]);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        std::vector<std::string> all = {SPECTRUM_COMMAND};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char *> argv;
        // argv holds pointers into the strings of `all`, so `all` must be complete before this
        // loop and stay unchanged until the spawn.
        for (std::string &a : all) argv.push_back(a.data());
        // The argument array has to end with a null pointer; that is how the spawn finds its end.
        argv.push_back(nullptr);
        pid_t pid;
        Outcome r;
        const bool started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        // With the parent's copy closed, the child holds the only read end. Otherwise a write
        // after the child stopped reading would block on a full pipe instead of failing with
        // EPIPE.
        close(pipe_ends[0]);
        if (started) {
            // A program that stops reading closes the pipe: writing then fails (EPIPE; SIGPIPE
            // is ignored), and the rest is not written.
            std::signal(SIGPIPE, SIG_IGN);
            bool open = write_all(pipe_ends[1], input.data(), input.size());
            const std::vector<std::uint8_t> block(65536, 0);
            // Sends the zeros in blocks of up to 64 KiB from one buffer, so 256 MiB of input needs
            // no memory of that size. `left` drops by the same minimum that was written, so it
            // ends at exactly 0 and cannot wrap around.
            for (std::size_t left = zeros; open && left > 0; left -= std::min(left, block.size())) {
                open = write_all(pipe_ends[1], block.data(), std::min(left, block.size()));
            }
        }
        // Gives the child the end of its input. This has to come before waitpid: a child that
        // reads to the end would otherwise never exit, and the wait would never return.
        close(pipe_ends[1]);
        if (started) {
            int status = 0;
            waitpid(pid, &status, 0);
            // A child killed by a signal gives 128 plus the signal number, as shells report it:
            // 139 for signal 11. A crash therefore never looks like the status 1 of an orderly
            // error.
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        posix_spawn_file_actions_destroy(&actions);
        // Read only after the wait, when the child has written everything. The next run in the
        // same test truncates both files, so their contents are copied into the Outcome here.
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }

    // Bad input: status 1, nothing on standard output, exactly this one line on standard error.
    void expect_error(const std::vector<std::string> &args, const std::string &line) {
        // Runs with empty standard input. Comparing the whole of standard error also rules out
        // extra lines, such as a warning before the error.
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
    // Three columns parted by at least two spaces: rank, frequency and level, the last two with
    // exactly two decimals and only the level with a sign. Being static, the expression is
    // compiled once.
    static const std::regex row(R"(^ *([0-9]+)  +([0-9]+\.[0-9]{2})  +(-?[0-9]+\.[0-9]{2})$)");
    std::vector<Row> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            // Ranks must count up from 1 without gaps: the third matching line has to carry rank
            // 3, as two rows are stored before it.
            EXPECT_EQ(std::stoul(m[1]), rows.size() + 1) << line;
            rows.push_back(Row{std::stod(m[2]), std::stod(m[3])});
        } else {
            EXPECT_TRUE(line.rfind("Signal: ", 0) == 0 || line.rfind("Transform: real, length ", 0) == 0 ||
                        line.rfind("Welch average: ", 0) == 0 || line == "peak  frequency (Hz)  magnitude (dB)" ||
                        line.rfind("Plot written to ", 0) == 0)
                << line;
        }
    }
    return rows;
}

struct BuiltInCase {
    std::vector<std::string> args;
    std::string out;
};

// The table shows the tones put in at their levels, whichever segment length: 1000 and 2500 Hz lie
// between the bins of the default segments (5.86 Hz apart), the others on bins.
TEST_F(SpectrumProgram, BuiltInSignalShowsTheTonesPutIn) {
    const std::string signal =
        "Signal: built-in test signal (sines at 440, 1000, 2500, 6000 and 15000 Hz, plus noise), 48000 samples at "
        "48000 Hz\n";
    const std::string table =
        "peak  frequency (Hz)  magnitude (dB)\n"
        "   1          440.00            0.00\n"
        "   2         1000.00           -6.02\n"
        "   3         2500.00          -12.04\n"
        "   4         6000.00          -18.06\n"
        "   5        15000.00          -24.08\n";
    // The segment counts follow from half-overlapping segments that fit whole: (48000 - 8192) /
    // 4096 is 9.7, so 9 steps and 10 segments; (48000 - 4800) / 2400 is 18, so 19. All cases share
    // one table, whose levels fall by 6.02 dB per row, a halving of the amplitude each time.
    const std::vector<BuiltInCase> cases = {
        {{},
         signal + "Transform: real, length 8192, bin width 5.85938 Hz, Hann window over 8192 samples\n" +
             "Welch average: 10 segments of 8192 samples, 4096 apart\n" + table},
        // A segment as long as the signal: the single transform of the whole second.
        {{"--segment", "48000"},
         signal + "Transform: real, length 48000, bin width 1 Hz, Hann window over 48000 samples\n" + table},
        {{"--segment", "4800", "--prominence", "20"},
         signal + "Transform: real, length 4800, bin width 10 Hz, Hann window over 4800 samples\n" +
             "Welch average: 19 segments of 4800 samples, 2400 apart\n" + table},
    };
    for (const BuiltInCase &c : cases) {
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, c.out);
    }
}

TEST_F(SpectrumProgram, WavFilesOfEachEncoding) {
    const int rate = 8000, count = 7000;  // 7000 samples: transform length 7200
    const auto a = wb::sine(1234.5, 0.5, rate, count);
    // The second channel is louder than the first, so reading the wrong channel or mixing the two
    // would make 300 Hz the strongest peak and fail the frequency check below.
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
        // The tolerance is one bin, 8000 / 7200 = 1.11 Hz.
        EXPECT_NEAR(rows[0].frequency, 1234.5, 8000.0 / 7200);
    }
}

// A steady 1000 Hz sine of amplitude 0.5, 8000 samples at 8000 Hz. Its period of 8 samples
// makes the rounding to 16 bits a tone of its own at 3000 Hz, about -106 dB.
std::vector<std::uint8_t> steady_tone_wav() {
    wb::WavLayout layout;
    layout.rate = 8000;
    return wb::build(layout, wb::pcm16({wb::sine(1000, 0.5, 8000, 8000)}));
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    // getline drops the line feeds, and a final one adds no empty line, so empty text gives no
    // lines at all.
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Matches a whole line, leading spaces included, never a part of one.
bool has_line(const std::vector<std::string> &lines, const std::string &line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(SpectrumProgram, SegmentAndLengthOptionsAndSvgPlot) {
    const auto path = file("tone.wav", steady_tone_wav()).string();
    const fs::path svg = dir_ / "plot.svg";
    // A transform length shorter than the default segment makes the segments that long.
    const Outcome r = run({"-n", "4096", "-p", "2", "--svg", svg.string(), path});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Signal: '" + path + "', 8000 samples at 8000 Hz\n"
                     "Transform: real, length 4096, bin width 1.95312 Hz, Hann window over 4096 samples\n"
                     "Welch average: 2 segments of 4096 samples, 2048 apart\n"
                     "peak  frequency (Hz)  magnitude (dB)\n"
                     "   1         1000.00           -6.02\n"
                     "   2         3000.00         -105.81\n"
                     "Plot written to " + svg.string() + "\n");
    // The caption rounds the bin width to three significant digits, 1.95, where the table's header
    // prints 1.95312.
    const auto plot = lines_of(slurp(svg));
    EXPECT_TRUE(has_line(plot, "<text x=\"400\" y=\"40\" text-anchor=\"middle\">Hann window over 4096 samples, "
                               "Welch average of 2 segments 2048 apart, transform length 4096, bin width 1.95 "
                               "Hz</text>"));
    EXPECT_TRUE(has_line(plot, "<text x=\"430.0\" y=\"434.0\" text-anchor=\"middle\">Frequency (Hz)</text>"));
    // The plot area is 700 by 334 with its corner at (80, 56), and the axis ends at 4000 Hz. So x
    // = 80 + 700 * 1000 / 4000 = 255. The top is 0 dB, as -6.02 rounds up to it, so y = 56 + 334 *
    // 6.02 / 120 = 72.8. The label's baseline is 7 higher, at 65.8.
    EXPECT_TRUE(has_line(plot, "<circle cx=\"255.0\" cy=\"72.8\" r=\"3\" fill=\"#c0392b\"/>"));  // 1000 Hz, -6 dB
    EXPECT_TRUE(has_line(plot, "<text x=\"255.0\" y=\"65.8\" text-anchor=\"middle\" fill=\"#c0392b\">1</text>"));
    EXPECT_TRUE(has_line(plot, "<circle cx=\"605.0\" cy=\"350.5\" r=\"3\" fill=\"#c0392b\"/>"));  // 3000 Hz
    EXPECT_TRUE(has_line(plot, "<text x=\"605.0\" y=\"343.5\" text-anchor=\"middle\" fill=\"#c0392b\">2</text>"));
    EXPECT_EQ(std::count_if(plot.begin(), plot.end(), [](const std::string &l) { return l.rfind("<circle ", 0) == 0; }),
              2);

    // Writes to the same plot path again; the program replaces the file, so the first plot has to
    // be read before this run.
    const Outcome segments = run({"--segment", "800", "-p", "1", "--log-frequency", "--svg", svg.string(), path});
    ASSERT_EQ(segments.status, 0) << segments.err;
    EXPECT_EQ(segments.out, "Signal: '" + path + "', 8000 samples at 8000 Hz\n"
                            "Transform: real, length 800, bin width 10 Hz, Hann window over 800 samples\n"
                            "Welch average: 19 segments of 800 samples, 400 apart\n"
                            "peak  frequency (Hz)  magnitude (dB)\n"
                            "   1         1000.00           -6.02\n"
                            "Plot written to " + svg.string() + "\n");
    const auto log_plot = lines_of(slurp(svg));
    EXPECT_TRUE(has_line(log_plot,
                         "<text x=\"430.0\" y=\"434.0\" text-anchor=\"middle\">Frequency (Hz, logarithmic)</text>"));
    // The logarithmic axis starts at bin 1, here 8000 / 800 = 10 Hz, so the tick for 10 sits on
    // the left edge at x = 80. Its label is 16 below the plot area: 56 + 334 + 16 = 406.
    EXPECT_TRUE(has_line(log_plot, "<text x=\"80.0\" y=\"406.0\" text-anchor=\"middle\">10</text>"));
}

TEST_F(SpectrumProgram, FileThatEndsEarlyIsAnalysedAsFarAsItGoes) {
    wb::WavLayout layout;
    layout.rate = 8000;
    // 16000 bytes at 2 bytes per sample announce 8000 samples. The size runs past the end of the
    // file, so the reader takes the 1000 that are there and the program still succeeds, with only
    // a warning.
    layout.data_size = 16000;  // 8000 samples announced, 1000 written
    const auto path = file("stopped.wav", wb::build(layout, wb::pcm16({wb::sine(1000, 0.5, 8000, 1000)}))).string();
    const Outcome r = run({"-p", "1", path});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "spectrum: warning: '" + path + "' ends early: the header announces 8000 samples, 1000 were read\n");
    EXPECT_EQ(r.out, "Signal: '" + path + "', 1000 samples at 8000 Hz\n"
                     "Transform: real, length 1000, bin width 8 Hz, Hann window over 1000 samples\n"
                     "peak  frequency (Hz)  magnitude (dB)\n"
                     "   1         1000.00           -6.02\n");

    const auto complete = file("complete.wav", steady_tone_wav()).string();
    // The counterpart: when the announced size matches the data, no warning may appear.
    EXPECT_EQ(run({"-p", "1", complete}).err, "");
}

// "-" reads the WAV from standard input, here a pipe: a streamed file (data size 0xFFFFFFFF, as
// `arecord -t wav -` writes it) gives the table of the same file with its real size, no warning.
TEST_F(SpectrumProgram, StreamedWavOnStandardInput) {
    wb::WavLayout layout;
    layout.rate = 8000;
    const auto samples = wb::pcm16({wb::sine(1000, 0.5, 8000, 8000)});
    const std::string table = "Transform: real, length 8000, bin width 1 Hz, Hann window over 8000 samples\n"
                              "peak  frequency (Hz)  magnitude (dB)\n"
                              "   1         1000.00           -6.02\n";
    const auto path = file("tone.wav", wb::build(layout, samples)).string();
    const Outcome from_file = run({"-p", "1", path});
    EXPECT_EQ(from_file.out, "Signal: '" + path + "', 8000 samples at 8000 Hz\n" + table);

    // The reader takes 0xFFFFFFFF as a placeholder at once, but 0 only when the bytes after it do
    // not form whole chunks up to the end of the file; both paths must give the same output.
    for (const std::uint32_t placeholder : {0xFFFFFFFFu, 0u}) {
        layout.data_size = placeholder;
        const Outcome piped = run({"-p", "1", "-"}, wb::build(layout, samples));
        EXPECT_EQ(piped.status, 0) << placeholder;
        EXPECT_EQ(piped.err, "") << placeholder;
        EXPECT_EQ(piped.out, "Signal: standard input, 8000 samples at 8000 Hz\n" + table) << placeholder;
    }

    // A recorder that stopped early, on standard input: the warning names it.
    layout.data_size = 20000;
    const Outcome stopped = run({"-p", "1", "-"}, wb::build(layout, samples));
    EXPECT_EQ(stopped.status, 0);
    EXPECT_EQ(stopped.err, "spectrum: warning: standard input ends early: the header announces 10000 samples, 8000 "
                           "were read\n");
}

// Standard input gets the limits and errors of a file; past 256 MiB it is refused.
TEST_F(SpectrumProgram, BadStandardInputGivesOneLineAndStatusOne) {
    wb::WavLayout streamed;
    streamed.data_size = 0xFFFFFFFF;
    expect_error({"-"}, "standard input: not a WAV file");
    // The text is exactly 12 bytes, the least the reader accepts before it looks at the tags, so
    // this fails on the missing RIFF tag; the empty input above fails on its length.
    const Outcome text = run({"-"}, {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n', '!', '!'});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, "spectrum: standard input: not a WAV file\n");
    // The zeros alone would just fit into 256 MiB; the WAV header before them takes the input over
    // the limit. The length is checked while reading, so the program fails before it parses
    // anything.
    const Outcome endless = run({"-"}, wb::build(streamed, {}), std::size_t{256} << 20);
    EXPECT_EQ(endless.status, 1);
    EXPECT_EQ(endless.err, "spectrum: standard input is longer than 256 MiB, the most this program reads\n");
    EXPECT_EQ(endless.out, "");
}

TEST_F(SpectrumProgram, BadInputGivesOneLineAndStatusOne) {
    wb::WavLayout pcm24;
    pcm24.bits = 24;
    const auto missing = (dir_ / "missing.wav").string();
    const auto text = file("notes.txt", {'j', 'u', 's', 't', ' ', 't', 'e', 'x', 't', '\n', '!', '!'}).string();
    const auto unsupported = file("pcm24.wav", wb::build(pcm24, {1, 2, 3, 4, 5, 6})).string();
    // A header with no sample bytes is a valid WAV layout, so the error is about the missing
    // samples and not about the format.
    const auto empty = file("empty.wav", wb::build(wb::WavLayout{}, {})).string();
    const auto zero_bytes = file("zero.wav", {}).string();

    expect_error({missing}, "cannot open '" + missing + "': No such file or directory");
    expect_error({text}, "'" + text + "': not a WAV file");
    expect_error({zero_bytes}, "'" + zero_bytes + "': not a WAV file");
    expect_error({unsupported}, "'" + unsupported +
                                    "': unsupported encoding (format 1, 24 bits); supported: PCM 16-bit, float 32-bit");
    expect_error({empty}, "'" + empty + "': no samples");
    // On Linux, fopen opens a directory for reading and only the read fails, which leads to
    // "cannot read" where the missing file above gives "cannot open".
    expect_error({dir_.string()}, "cannot read '" + dir_.string() + "'");
    expect_error({"--peaks", "0"}, "invalid number of peaks '0' (1 to 100000 expected)");
    expect_error({"--length", "1001"}, "invalid transform length '1001' (an even number of at least 2 expected)");
    // The length is even, so it passes the check that refuses 1001 and fails only when the
    // transform is made.
    expect_error({"--length", "2147483646"},
                 "cannot make a real transform of length 2147483646 (too long or out of memory)");
    expect_error({"--frobnicate"}, "unknown option '--frobnicate' (try --help)");
    expect_error({"--segment", "4096", "--length", "2048"},
                 "the segment (4096 samples) is longer than the transform length 2048");
    expect_error({"--segment", "1"}, "invalid segment length '1' (a number of at least 2 expected)");
    expect_error({"--prominence", "-3"}, "invalid prominence '-3' (a number of dB from 0 to 1000 expected)");
    expect_error({"--svg"}, "option --svg needs a value");
    // expect_error wants an empty standard output, so a plot that cannot be written must stop the
    // program before any of the table comes out.
    expect_error({"--svg", (dir_ / "no" / "such" / "dir.svg").string()},
                 "cannot write '" + (dir_ / "no" / "such" / "dir.svg").string() + "': No such file or directory");
}

TEST_F(SpectrumProgram, HelpGoesToStandardOutputAndListsEveryOption) {
    const Outcome r = run({"--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    const auto lines = lines_of(r.out);
    // Each entry must equal one whole line of the help, so rewrapping the text or realigning its
    // columns means changing these strings too. The lines in between are not checked.
    for (const char *line : {
             "usage: spectrum [options] [FILE.wav | -]",
             "first channel), of a WAV stream on standard input when the file is -, or of a built-in",
             "test signal when no file is given. A file or stream of more than 256 MiB is refused. A",
             "data size of 0 or 0xFFFFFFFF, as recorders writing to a pipe leave it, means that the",
             "samples run to the end of the input. A signal longer than one segment gets Welch's",
             "  -s, --segment N       samples per segment (at least 2; default 8192, or the transform",
             "  -n, --length N        transform length (even, at least the segment; default: the next",
             "  -p, --peaks K         number of peaks to print (default 5)",
             "      --prominence DB   a peak must rise at least DB above the higher of the lowest",
             "      --svg FILE        also write the magnitude spectrum as an SVG plot",
             "      --log-frequency   logarithmic frequency axis in the plot",
             "  -h, --help            show this help",
         }) {
        EXPECT_TRUE(has_line(lines, line)) << line;
    }
}

}  // namespace
