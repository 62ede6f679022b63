// Time of one forward transform for each case: on FFTW (a plan made with FFTW_MEASURE), on the
// library's automatic path ("ours") and on each of its kernel paths forced in turn (plain, sse2,
// avx2, avx512 where the processor has them; neon on 64-bit ARM). All arrays are 64-byte
// aligned. Benchmark names are <case>/<implementation>; scripts/fft_bench_table.py prints the
// ratio table.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <string>

#include "fft_cases.h"
#include "kernel_paths.h"
#include "vornfft.h"

namespace {

using fft_bench::aligned_array;
using fft_bench::bench_case;
using fft_bench::kind;
using vornfft::kernel_path;

void run_fftw(benchmark::State &state, const bench_case &c) {
    const size_t n = static_cast<size_t>(c.points());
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
    fft_bench::fill(&in_c[0][0], 2 * n, 1);
    fft_bench::fill(in_r.get(), n, 1);
    fftw_execute(plan);  // untimed, as on our side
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
    fft_bench::ours_transform transform(c);
    if (!transform.ready()) {
        state.SkipWithError("no plan or no memory");
        return;
    }
    // One untimed transform first: the output array is fresh from the allocator, and its first
    // write faults every page in (milliseconds for the large cases, where a repetition may be a
    // single transform). A caller transforming again and again pays that once.
    transform.run();
    for (auto _ : state) {
        transform.run();
        benchmark::DoNotOptimize(transform.output());
        benchmark::ClobberMemory();
    }
    vornfft::clear_forced_kernel_path();
}

void register_all() {
    for (const bench_case &c : fft_bench::cases()) {
        benchmark::RegisterBenchmark((c.name + "/fftw").c_str(),
                                     [c](benchmark::State &s) { run_fftw(s, c); })
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((c.name + "/ours").c_str(),
                                     [c](benchmark::State &s) { run_ours(s, c, -1); })
            ->Unit(benchmark::kMicrosecond);
        for (const fft_bench::named_path &p : fft_bench::kernel_paths) {
            if (!vornfft::kernel_path_available(p.path)) continue;
            const int path = static_cast<int>(p.path);
            benchmark::RegisterBenchmark((c.name + "/" + p.name).c_str(),
                                         [c, path](benchmark::State &s) { run_ours(s, c, path); })
                ->Unit(benchmark::kMicrosecond);
        }
    }
}

}  // namespace

int main(int argc, char **argv) {
    register_all();
    // The path "ours" runs on here, in the output's context (scripts/fft_bench_table.py shows it).
    benchmark::AddCustomContext("vornfft_automatic_path",
                                fft_bench::path_name(vornfft::active_kernel_path()));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    fftw_cleanup();
    return 0;
}
