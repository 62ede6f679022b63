// Time of one forward transform of each benchmark case on the library's automatic path ("ours")
// and on each kernel path the processor has, without Google Benchmark or FFTW, so that the same
// program builds for Linux and for Windows (where neither is packaged) and the two builds can be
// compared on one machine: scripts/fft_wine_compare.py runs both.
//
// Usage: vornfft_path_timing [--min-batch-ms=B] [--min-time-ms=T] [--repetitions=N]
//                            [CASE-PREFIX...]
// Prints one line per case and path, "<case>/<path> <microseconds>": the least wall time per
// transform over batches of at least B milliseconds (default 1), at least N of them (default 5)
// and as many more as fit in T milliseconds (default 300). Short batches, many of them, so that
// on a shared machine some run without being preempted: Wine's thread CPU times tick in 10 ms
// steps, too coarse to time a transform by. Finding the batch size warms caches and branch
// predictors first. With prefixes, only cases whose name starts with one.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fft_cases.h"
#include "kernel_paths.h"

namespace {

using clock_type = std::chrono::steady_clock;

struct options {
    double min_batch_ms = 1.0;
    double min_time_ms = 300.0;
    int repetitions = 5;
    std::vector<std::string> prefixes;
};

bool parse(int argc, char **argv, options &o) {
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (std::strncmp(arg, "--repetitions=", 14) == 0) {
            o.repetitions = std::atoi(arg + 14);
            if (o.repetitions < 1) return false;
        } else if (std::strncmp(arg, "--min-batch-ms=", 15) == 0) {
            o.min_batch_ms = std::atof(arg + 15);
            if (!(o.min_batch_ms > 0.0)) return false;
        } else if (std::strncmp(arg, "--min-time-ms=", 14) == 0) {
            o.min_time_ms = std::atof(arg + 14);
            if (!(o.min_time_ms >= 0.0)) return false;
        } else if (arg[0] == '-') {
            return false;
        } else {
            o.prefixes.emplace_back(arg);
        }
    }
    return true;
}

bool selected(const options &o, const std::string &name) {
    if (o.prefixes.empty()) return true;
    for (const std::string &p : o.prefixes) {
        if (name.compare(0, p.size(), p) == 0) return true;
    }
    return false;
}

double batch_seconds(fft_bench::ours_transform &t, long count) {
    const auto start = clock_type::now();
    for (long i = 0; i < count; ++i) t.run();
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// Microseconds per transform: the batch grows until it lasts min_batch_ms, then the least of
// the batches of that size run until both `repetitions` and min_time_ms are reached.
double time_transform(fft_bench::ours_transform &t, const options &o) {
    const double min_seconds = o.min_batch_ms / 1000.0;
    long count = 1;
    double seconds = batch_seconds(t, count);
    while (seconds < min_seconds) {
        count = seconds > 0.0 ? static_cast<long>(count * (1.2 * min_seconds / seconds)) + 1
                              : count * 10;
        seconds = batch_seconds(t, count);
    }
    double best = seconds;
    double total = 0.0;
    for (int r = 0; r < o.repetitions || total * 1000.0 < o.min_time_ms; ++r) {
        const double s = batch_seconds(t, count);
        total += s;
        if (s < best) best = s;
    }
    return best / static_cast<double>(count) * 1e6;
}

}  // namespace

int main(int argc, char **argv) {
    options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: vornfft_path_timing [--min-batch-ms=B] [--min-time-ms=T] "
                     "[--repetitions=N] [CASE-PREFIX...]\n");
        return 2;
    }
    std::printf("# automatic path: %s\n", fft_bench::path_name(vornfft::active_kernel_path()));
    for (const fft_bench::bench_case &c : fft_bench::cases()) {
        if (!selected(o, c.name)) continue;
        fft_bench::ours_transform transform(c);
        if (!transform.ready()) {
            std::fprintf(stderr, "%s: no plan or no memory\n", c.name.c_str());
            return 1;
        }
        vornfft::clear_forced_kernel_path();
        std::printf("%s/ours %.3f\n", c.name.c_str(), time_transform(transform, o));
        std::fflush(stdout);
        for (const fft_bench::named_path &p : fft_bench::kernel_paths) {
            if (!vornfft::kernel_path_available(p.path)) continue;
            vornfft::force_kernel_path(p.path);
            std::printf("%s/%s %.3f\n", c.name.c_str(), p.name, time_transform(transform, o));
            std::fflush(stdout);
        }
        vornfft::clear_forced_kernel_path();
    }
    return 0;
}
