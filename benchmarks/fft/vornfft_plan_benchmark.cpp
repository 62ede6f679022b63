// Time to build a plan, against the C library's cos and sin for the same phases.
//
// A plan's cost is almost all its twiddles: one correctly rounded cosine and sine per point
// (and per split twiddle of a real plan). "libm" fills a table of the same size with the C
// library's cos and sin of the same phases, the work a plan built on them would do; "ours" is
// vorn_fft_alloc or vorn_fftr_alloc into a buffer allocated once. Names: plan/<case>/<which>.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "vornfft.h"

namespace {

// A plan built by `alloc` (vorn_fft_alloc or vorn_fftr_alloc, forward) into a buffer.
template <typename Plan>
void plan(benchmark::State &state, Plan *(*alloc)(int32_t, int32_t, void *, uint32_t *),
          int32_t length) {
    uint32_t bytes = 0;
    alloc(length, 0, nullptr, &bytes);
    std::vector<double> buffer(bytes / sizeof(double) + 1);
    for (auto _ : state) {
        uint32_t size = bytes;
        benchmark::DoNotOptimize(alloc(length, 0, buffer.data(), &size));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * length);
}

// The complex plan's phases through the C library.
void complex_libm(benchmark::State &state, int32_t length) {
    std::vector<vorn_fft_complex> table(static_cast<size_t>(length));
    for (auto _ : state) {
        for (int32_t k = 0; k < length; ++k) {
            const double phase = (static_cast<double>(k) * -6.283185307179586) / length;
            table[static_cast<size_t>(k)] = {std::cos(phase), std::sin(phase)};
        }
        benchmark::DoNotOptimize(table.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * length);
}

// The real plan's phases (its half plan's and its split twiddles') through the C library.
void real_libm(benchmark::State &state, int32_t length) {
    const int32_t m = length / 2;
    std::vector<vorn_fft_complex> table(static_cast<size_t>(m)), split(static_cast<size_t>(m / 2));
    for (auto _ : state) {
        for (int32_t k = 0; k < m; ++k) {
            const double phase = (static_cast<double>(k) * -6.283185307179586) / m;
            table[static_cast<size_t>(k)] = {std::cos(phase), std::sin(phase)};
        }
        for (int32_t k = 1; k <= m / 2; ++k) {
            const double phi = (static_cast<double>(k) / m + 0.5) * -3.141592653589793;
            split[static_cast<size_t>(k - 1)] = {std::cos(phi), std::sin(phi)};
        }
        benchmark::DoNotOptimize(table.data());
        benchmark::DoNotOptimize(split.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * length);
}

void register_all() {
    for (int32_t length : {1024, 65536, 1 << 20}) {
        const std::string name = "plan/complex/" + std::to_string(length);
        benchmark::RegisterBenchmark((name + "/libm").c_str(), complex_libm, length);
        benchmark::RegisterBenchmark((name + "/ours").c_str(), plan<vorn_fft_plan>,
                                     vorn_fft_alloc, length);
    }
    const int32_t real_length = 1 << 20;
    const std::string name = "plan/real/" + std::to_string(real_length);
    benchmark::RegisterBenchmark((name + "/libm").c_str(), real_libm, real_length);
    benchmark::RegisterBenchmark((name + "/ours").c_str(), plan<vorn_fftr_plan>, vorn_fftr_alloc,
                                 real_length);
}

}  // namespace

int main(int argc, char **argv) {
    register_all();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
