// Small helpers shared by the FFT tests.
#ifndef VORNFFT_TESTS_TEST_SUPPORT_H
#define VORNFFT_TESTS_TEST_SUPPORT_H

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "vornfft.h"

// Releases with std::free and runs no destructor, so whatever these pointers own must come from
// the malloc family.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
using PlanPtr = std::unique_ptr<vorn_fft_plan, FreeDeleter>;
using RealPlanPtr = std::unique_ptr<vorn_fftr_plan, FreeDeleter>;

// Comparing these integers tells 0.0 from -0.0 and lets identical NaNs match, neither of which ==
// on doubles does.
inline std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// True when both arrays hold the same doubles bit for bit (signed zeros included).
inline bool same_bits(const vorn_fft_complex *a, const vorn_fft_complex *b, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bits(a[i].re) != bits(b[i].re) || bits(a[i].im) != bits(b[i].im)) return false;
    }
    return true;
}

// The same seed repeats the same values in [-1, 1). Separate statements fix the draw order, real
// part first.
inline std::vector<vorn_fft_complex> random_samples(size_t count, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<vorn_fft_complex> v(count);
    for (auto &c : v) {
        c.re = dist(engine);
        c.im = dist(engine);
    }
    return v;
}

// Draws the same sequence as random_samples for an equal seed, so 2n reals match n complex samples
// laid out re, im.
inline std::vector<double> random_reals(size_t count, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> v(count);
    for (auto &x : v) x = dist(engine);
    return v;
}

#endif
