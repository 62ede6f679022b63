// Time of one forward transform for each case: on FFTW (a plan made with FFTW_MEASURE), on the
// library's automatic path ("ours") and on each of its kernel paths forced in turn (plain, sse2,
// avx2, avx512 where the processor has them). All arrays are 64-byte aligned. Benchmark names are
// <case>/<implementation>; scripts/fft_bench_table.py prints the ratio table.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
using vornfft::kernel_path;

struct AlignedFree {
    void operator()(void *p) const { std::free(p); }
};
template <class T>
using Aligned = std::unique_ptr<T[], AlignedFree>;

template <class T>
Aligned<T> aligned_array(size_t count) {
    const size_t bytes = ((count * sizeof(T) + 63) / 64) * 64;
    return Aligned<T>(static_cast<T *>(std::aligned_alloc(64, bytes)));
}

void fill(double *x, size_t count, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (size_t i = 0; i < count; ++i) x[i] = dist(engine);
}

enum class kind { complex1d, real1d, complex2d, real2d };

struct bench_case {
    std::string name;
    kind k;
    int rows;  // 1 for one-dimensional cases
    int cols;
};

int64_t points(const bench_case &c) { return static_cast<int64_t>(c.rows) * c.cols; }

void run_fftw(benchmark::State &state, const bench_case &c) {
    const size_t n = static_cast<size_t>(points(c));
    const size_t spectrum = static_cast<size_t>(c.rows) * (c.cols / 2 + 1);
    auto in_c = aligned_array<fftw_complex>(n);
    auto in_r = aligned_array<double>(n);
    auto out = aligned_array<fftw_complex>(n);
    fftw_plan plan = nullptr;
    switch (c.k) {
        case kind::complex1d:
            plan = fftw_plan_dft_1d(c.cols, in_c.get(), out.get(), FFTW_FORWARD, FFTW_MEASURE);
            break;
        case kind::real1d:
            plan = fftw_plan_dft_r2c_1d(c.cols, in_r.get(), out.get(), FFTW_MEASURE);
            break;
        case kind::complex2d:
            plan = fftw_plan_dft_2d(c.rows, c.cols, in_c.get(), out.get(), FFTW_FORWARD,
                                    FFTW_MEASURE);
            break;
        case kind::real2d:
            plan = fftw_plan_dft_r2c_2d(c.rows, c.cols, in_r.get(), out.get(), FFTW_MEASURE);
            break;
    }
    fill(&in_c[0][0], 2 * n, 1);
    fill(in_r.get(), n, 1);
    (void)spectrum;
    for (auto _ : state) {
        fftw_execute(plan);
        benchmark::DoNotOptimize(out.get());
        benchmark::ClobberMemory();
    }
    fftw_destroy_plan(plan);
}

// path < 0: the automatic choice.
void run_ours(benchmark::State &state, const bench_case &c, int path) {
    if (path >= 0) {
        if (!vornfft::kernel_path_available(static_cast<kernel_path>(path))) {
            state.SkipWithError("path not available");
            return;
        }
        vornfft::force_kernel_path(static_cast<kernel_path>(path));
    } else {
        vornfft::clear_forced_kernel_path();
    }
    const size_t n = static_cast<size_t>(points(c));
    auto in = aligned_array<C>(n);
    auto out = aligned_array<C>(n);
    fill(&in[0].re, 2 * n, 1);
    const int32_t dims[2] = {c.rows, c.cols};
    switch (c.k) {
        case kind::complex1d: {
            vorn_fft_plan *plan = vorn_fft_alloc(c.cols, 0, nullptr, nullptr);
            for (auto _ : state) {
                vorn_fft(plan, in.get(), out.get());
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            }
            std::free(plan);
            break;
        }
        case kind::real1d: {
            vorn_fftr_plan *plan = vorn_fftr_alloc(c.cols, 0, nullptr, nullptr);
            for (auto _ : state) {
                vorn_fftr(plan, &in[0].re, out.get());
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            }
            std::free(plan);
            break;
        }
        case kind::complex2d: {
            vorn_fftnd_plan *plan = vorn_fftnd_alloc(dims, 2, 0, nullptr, nullptr);
            for (auto _ : state) {
                vorn_fftnd(plan, in.get(), out.get());
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            }
            std::free(plan);
            break;
        }
        case kind::real2d: {
            vorn_fftndr_plan *plan = vorn_fftndr_alloc(dims, 2, 0, nullptr, nullptr);
            for (auto _ : state) {
                vorn_fftndr(plan, &in[0].re, out.get());
                benchmark::DoNotOptimize(out.get());
                benchmark::ClobberMemory();
            }
            std::free(plan);
            break;
        }
    }
    vornfft::clear_forced_kernel_path();
}

std::vector<bench_case> cases() {
    std::vector<bench_case> list;
    for (int n : {64, 256, 1024, 4096, 16384, 65536, 1 << 18, 1 << 20, 1 << 22, 60, 360, 1000,
                  1536, 48000, 1001, 4004, 531441}) {
        list.push_back({"complex/" + std::to_string(n), kind::complex1d, 1, n});
    }
    // What a length costs: primes (one stage of their own radix, about N * N operations) beside
    // the lengths of factors 2, 3 and 5 that vorn_fft_next_fast_size pads them to (1009 -> 1024,
    // 4099 -> 4320).
    for (int n : {1009, 4099, 4320}) {
        list.push_back({"complex/" + std::to_string(n), kind::complex1d, 1, n});
    }
    for (int n : {1024, 65536, 1 << 20}) {
        list.push_back({"real/" + std::to_string(n), kind::real1d, 1, n});
    }
    list.push_back({"complex2d/256x256", kind::complex2d, 256, 256});
    list.push_back({"real2d/512x512", kind::real2d, 512, 512});
    return list;
}

void register_all() {
    const struct {
        const char *name;
        int path;
    } ours[] = {{"ours", -1},
                {"plain", static_cast<int>(kernel_path::plain)},
                {"sse2", static_cast<int>(kernel_path::sse2)},
                {"avx2", static_cast<int>(kernel_path::avx2)},
                {"avx512", static_cast<int>(kernel_path::avx512)}};
    for (const bench_case &c : cases()) {
        benchmark::RegisterBenchmark((c.name + "/fftw").c_str(),
                                     [c](benchmark::State &s) { run_fftw(s, c); })
            ->Unit(benchmark::kMicrosecond);
        for (const auto &o : ours) {
            if (o.path >= 0 && !vornfft::kernel_path_available(static_cast<kernel_path>(o.path))) {
                continue;
            }
            const int path = o.path;
            benchmark::RegisterBenchmark((c.name + "/" + o.name).c_str(),
                                         [c, path](benchmark::State &s) { run_ours(s, c, path); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fftw_cleanup();
    return 0;
}
