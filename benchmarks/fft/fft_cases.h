// The cases the FFT benchmarks time, and the library's side of each: one forward transform, out
// of place, on 64-byte aligned arrays of random samples in [-1, 1). Shared by the Google
// Benchmark program (beside FFTW) and the timing program that also runs on Windows, so that both
// time the same work.
#ifndef VORNFFT_BENCHMARK_FFT_CASES_H
#define VORNFFT_BENCHMARK_FFT_CASES_H

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#if defined(_WIN32)
#  include <malloc.h>
#endif

#include "kernel_paths.h"
#include "vornfft.h"

namespace fft_bench {

// Every kernel path by the name the programs print.
struct named_path {
    const char *name;
    vornfft::kernel_path path;
};
inline constexpr named_path kernel_paths[] = {{"plain", vornfft::kernel_path::plain},
                                              {"sse2", vornfft::kernel_path::sse2},
                                              {"avx2", vornfft::kernel_path::avx2},
                                              {"avx512", vornfft::kernel_path::avx512},
                                              {"neon", vornfft::kernel_path::neon}};

inline const char *path_name(vornfft::kernel_path path) {
    for (const named_path &p : kernel_paths) {
        if (p.path == path) return p.name;
    }
    return "?";
}

struct aligned_free {
    void operator()(void *p) const {
#if defined(_WIN32)
        _aligned_free(p);
#else
        std::free(p);
#endif
    }
};
template <class T>
using aligned = std::unique_ptr<T[], aligned_free>;

// `count` elements on a 64-byte boundary (Windows has no std::aligned_alloc).
template <class T>
aligned<T> aligned_array(size_t count) {
    const size_t bytes = ((count * sizeof(T) + 63) / 64) * 64;
#if defined(_WIN32)
    return aligned<T>(static_cast<T *>(_aligned_malloc(bytes, 64)));
#else
    return aligned<T>(static_cast<T *>(std::aligned_alloc(64, bytes)));
#endif
}

inline void fill(double *x, size_t count, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    for (size_t i = 0; i < count; ++i) x[i] = dist(engine);
}

enum class kind { complex1d, real1d, complex2d, real2d };

struct bench_case {
    std::string name;  // "complex/1024", "real2d/512x512", ...
    kind k;
    int rows;  // 1 for one-dimensional cases
    int cols;

    int64_t points() const { return static_cast<int64_t>(rows) * cols; }
};

inline std::vector<bench_case> cases() {
    std::vector<bench_case> list;
    for (int n : {64, 256, 1024, 4096, 16384, 65536, 60, 360, 1000, 1536, 48000, 1001, 4004,
                  1 << 18, 1 << 20, 1 << 22, 531441}) {
        list.push_back({"complex/" + std::to_string(n), kind::complex1d, 1, n});
    }
    // What a length costs: primes (one stage of their own radix, about N * N operations) beside
    // the lengths of factors 2, 3 and 5 that vorn_fft_next_fast_size pads them to (1009 -> 1024,
    // 4099 -> 4320).
    for (int n : {1009, 4099, 4320}) {
        list.push_back({"complex/" + std::to_string(n), kind::complex1d, 1, n});
    }
    // Awkward lengths: a prime leaf alone (10007), under small radices (2018 = 2 * 1009,
    // 12108 = 4 * 3 * 1009, 20495 = 5 * 4099), and a large general stage above general leaves
    // (323 = 17 * 19, 667 = 23 * 29, 9797 = 97 * 101, 2584 = 8 * 17 * 19).
    for (int n : {10007, 2018, 12108, 20495, 323, 667, 9797, 2584}) {
        list.push_back({"complex/" + std::to_string(n), kind::complex1d, 1, n});
    }
    for (int n : {1024, 65536, 1 << 20}) {
        list.push_back({"real/" + std::to_string(n), kind::real1d, 1, n});
    }
    list.push_back({"complex2d/256x256", kind::complex2d, 256, 256});
    list.push_back({"real2d/512x512", kind::real2d, 512, 512});
    return list;
}

// One case on the library: the plan and both arrays, made once; run() transforms forward on
// whichever kernel path is active. Complex cases read the whole input array, real cases its
// first points() doubles.
class ours_transform {
public:
    explicit ours_transform(const bench_case &c)
        : case_(c), in_(aligned_array<vorn_fft_complex>(static_cast<size_t>(c.points()))),
          out_(aligned_array<vorn_fft_complex>(static_cast<size_t>(c.points()))) {
        fill(&in_[0].re, 2 * static_cast<size_t>(c.points()), 1);
        const int32_t dims[2] = {c.rows, c.cols};
        switch (c.k) {
            case kind::complex1d: plan_.reset(vorn_fft_alloc(c.cols, 0, nullptr, nullptr)); break;
            case kind::real1d: plan_.reset(vorn_fftr_alloc(c.cols, 0, nullptr, nullptr)); break;
            case kind::complex2d: plan_.reset(vorn_fftnd_alloc(dims, 2, 0, nullptr, nullptr)); break;
            case kind::real2d: plan_.reset(vorn_fftndr_alloc(dims, 2, 0, nullptr, nullptr)); break;
        }
    }

    bool ready() const { return plan_ && in_ && out_; }

    void run() {
        switch (case_.k) {
            case kind::complex1d:
                vorn_fft(static_cast<vorn_fft_plan *>(plan_.get()), in_.get(), out_.get());
                break;
            case kind::real1d:
                vorn_fftr(static_cast<vorn_fftr_plan *>(plan_.get()), &in_[0].re, out_.get());
                break;
            case kind::complex2d:
                vorn_fftnd(static_cast<vorn_fftnd_plan *>(plan_.get()), in_.get(), out_.get());
                break;
            case kind::real2d:
                vorn_fftndr(static_cast<vorn_fftndr_plan *>(plan_.get()), &in_[0].re, out_.get());
                break;
        }
    }

    const vorn_fft_complex *output() const { return out_.get(); }

private:
    struct plan_free {
        void operator()(void *p) const { std::free(p); }
    };
    bench_case case_;
    aligned<vorn_fft_complex> in_;
    aligned<vorn_fft_complex> out_;
    std::unique_ptr<void, plan_free> plan_;
};

}  // namespace fft_bench

#endif
