// The twiddles against an independent oracle: binary128 cosq and sinq from GCC's libquadmath,
// rounded once to double. Their error (about 2^-112) is far below the distance of any checked
// value from a halfway point between two doubles that could matter here, which the tests
// measure too.
//
// Contract: every twiddle of every plan is the cosine and sine of its phase, correctly
// rounded; the fast evaluation stays within its stated error bound, and whenever its result
// could round the wrong way, the rounding test sends the value to the multiprecision path.

#include <gtest/gtest.h>
#include <quadmath.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "sincos.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using vornfft::CosSinApproximation;
using vornfft::DoubleDouble;
using vornfft::kLanes;

// Sanitizer builds sweep shorter ranges.
#ifdef VORNFFT_SANITIZED
constexpr int kComplexSweep = 1024;
constexpr int kRealSweep = 1024;
#else
constexpr int kComplexSweep = 8192;
constexpr int kRealSweep = 8192;
#endif

struct Oracle {
    double cos, sin;
};

// How far the exact value lies from the nearest halfway point between two doubles, in units of
// the ulp above the rounded value (0.5: exactly on a double; 0: exactly halfway).
double margin_to_halfway(__float128 exact, double rounded) {
    const double magnitude = rounded < 0 ? -rounded : rounded;
    const double ulp = std::nextafter(magnitude, 2.0) - magnitude;
    const __float128 distance = fabsq(exact - static_cast<__float128>(rounded));
    return 0.5 - static_cast<double>(distance / ulp);
}

Oracle oracle(double x) {
    __float128 s, c;
    sincosq(static_cast<__float128>(x), &s, &c);
    return {static_cast<double>(c), static_cast<double>(s)};
}

std::string hex(double x) {
    char text[40];
    std::snprintf(text, sizeof text, "%a", x);
    return text;
}

// What a sweep over phases saw, beyond the per-phase checks.
struct SweepStatistics {
    long phases = 0;
    long undecided = 0;           // values the rounding test sent to the multiprecision path
    long fast_result_wrong = 0;   // of those, values whose fast hi part was not the right one
    long near_halfway = 0;        // values within 2^-13 of an ulp of a halfway point
    double worst_relative_error = 0;  // of the fast evaluation, as a multiple of its bound
};

double relative_error(DoubleDouble v, __float128 exact) {
    const __float128 sum = static_cast<__float128>(v.hi) + v.lo;
    return static_cast<double>(fabsq(sum - exact) / fabsq(static_cast<__float128>(v.hi)));
}

// Checks the fast evaluation of the first count (at most kLanes) phases against the oracle: its
// error bound, and that the rounding test passes only values whose hi part is the correctly
// rounded one. The lanes past count evaluate 0.
void check_fast_path(const double *phases, int count, SweepStatistics &statistics) {
    double lanes[kLanes] = {};
    std::copy(phases, phases + count, lanes);
    CosSinApproximation approximation[kLanes];
    vornfft::cos_sin_approximations(lanes, approximation);
    for (int i = 0; i < count; ++i) {
        const double x = phases[i];
        if (std::fabs(x) < 0x1p-27) continue;  // answered without the evaluation
        __float128 s, c;
        sincosq(static_cast<__float128>(x), &s, &c);
        const struct {
            DoubleDouble value;
            __float128 exact;
            const char *name;
        } checks[] = {{approximation[i].cos, c, "cos"}, {approximation[i].sin, s, "sin"}};
        for (const auto &check : checks) {
            const double correct = static_cast<double>(check.exact);
            const double error = relative_error(check.value, check.exact);
            statistics.worst_relative_error =
                std::max(statistics.worst_relative_error, error / vornfft::kFastRelativeError);
            ASSERT_LE(error, vornfft::kFastRelativeError) << check.name << " " << hex(x);
            const bool decided = vornfft::rounds_to_hi(check.value);
            if (decided) {
                ASSERT_EQ(bits(check.value.hi), bits(correct)) << check.name << " " << hex(x);
            } else {
                ++statistics.undecided;
                if (bits(check.value.hi) != bits(correct)) ++statistics.fast_result_wrong;
            }
            if (margin_to_halfway(check.exact, correct) < 0x1p-13) {
                ++statistics.near_halfway;
                // Within the bound of a halfway point the fast result cannot be trusted.
                if (margin_to_halfway(check.exact, correct) < 0x1p-17) {
                    ASSERT_FALSE(decided) << check.name << " " << hex(x);
                }
            }
        }
    }
}

// The twiddle tables of the forward and inverse plans of `length` against the oracle; with
// statistics, the fast evaluation of each phase too.
void check_complex_plan(int length, SweepStatistics *statistics) {
    PlanPtr forward(vorn_fft_alloc(length, 0, nullptr, nullptr));
    PlanPtr inverse(vorn_fft_alloc(length, 1, nullptr, nullptr));
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(inverse, nullptr);
    double lanes[kLanes];
    int filled = 0;
    for (int k = 0; k < length; ++k) {
        const double phase = (static_cast<double>(k) * -6.283185307179586) / length;
        const vorn_fft_complex &f = forward->twiddle_table[k];
        const vorn_fft_complex &i = inverse->twiddle_table[k];
        // The inverse phase is the forward one times -1: the conjugate, bit for bit.
        ASSERT_EQ(bits(i.re), bits(f.re)) << length << " " << k;
        ASSERT_EQ(bits(i.im), bits(-f.im)) << length << " " << k;
        // An even k of an even length has the phase of k/2 of length/2, bit for bit (the
        // factors 2 are exact), which the oracle has checked already.
        if (length % 2 == 0 && k % 2 == 0 && k != 0) {
            const vornfft::CosSin checked = vornfft::cos_sin(phase);
            ASSERT_EQ(bits(f.re), bits(checked.cos)) << "cos, length " << length << ", k " << k;
            ASSERT_EQ(bits(f.im), bits(checked.sin)) << "sin, length " << length << ", k " << k;
            continue;
        }
        const Oracle o = oracle(phase);
        ASSERT_EQ(bits(f.re), bits(o.cos)) << "cos, length " << length << ", k " << k;
        ASSERT_EQ(bits(f.im), bits(o.sin)) << "sin, length " << length << ", k " << k;
        if (statistics != nullptr) {
            ++statistics->phases;
            lanes[filled++] = phase;
            if (filled == kLanes) {
                check_fast_path(lanes, filled, *statistics);
                filled = 0;
            }
        }
    }
    if (statistics != nullptr && filled > 0) check_fast_path(lanes, filled, *statistics);
}

TEST(TwiddleOracle, EveryPhaseOfEveryComplexLength) {
    SweepStatistics statistics;
    for (int length = 1; length <= kComplexSweep; ++length) {
        check_complex_plan(length, length <= 2048 ? &statistics : nullptr);
        if (HasFatalFailure()) return;
    }
    // The sweep up to 2048 meets values near halfway points, and the rounding test sends
    // hundreds of values on; among them, some whose fast result would have been wrong.
    std::printf("lengths up to 2048: %ld phases, %ld undecided by the fast path, %ld of them with "
                "a wrong fast result, %ld near a halfway point; worst fast error %.3f of its "
                "bound\n",
                statistics.phases, statistics.undecided, statistics.fast_result_wrong,
                statistics.near_halfway, statistics.worst_relative_error);
    EXPECT_GT(statistics.near_halfway, 0);
    EXPECT_GT(statistics.undecided, 0);
}

TEST(TwiddleOracle, EverySplitPhaseOfEveryEvenRealLength) {
    for (int N = 2; N <= kRealSweep; N += 2) {
        RealPlanPtr forward(vorn_fftr_alloc(N, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(N, 1, nullptr, nullptr));
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(inverse, nullptr);
        const int m = N / 2;
        for (int k = 1; k <= m / 2; ++k) {
            const double phi = (static_cast<double>(k) / m + 0.5) * -3.141592653589793;
            const vorn_fft_complex &f = forward->split_twiddles[k - 1];
            const vorn_fft_complex &i = inverse->split_twiddles[k - 1];
            const Oracle o = oracle(phi);
            ASSERT_EQ(bits(f.re), bits(o.cos)) << "cos, N " << N << ", k " << k;
            ASSERT_EQ(bits(f.im), bits(o.sin)) << "sin, N " << N << ", k " << k;
            ASSERT_EQ(bits(i.re), bits(o.cos)) << "inverse cos, N " << N << ", k " << k;
            ASSERT_EQ(bits(i.im), bits(-o.sin)) << "inverse sin, N " << N << ", k " << k;
        }
    }
}

// Large plans: random lengths up to 2^24, a random sample of each table.
TEST(TwiddleOracle, SampledPhasesOfRandomLargeLengths) {
#ifdef VORNFFT_SANITIZED
    constexpr int kLengths = 4, kSamples = 2000;
#else
    constexpr int kLengths = 8, kSamples = 20000;
#endif
    std::mt19937_64 engine(24);
    std::uniform_int_distribution<int> lengths(8193, 1 << 24);
    for (int n = 0; n < kLengths; ++n) {
        const int length = lengths(engine);
        PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
        ASSERT_NE(plan, nullptr);
        std::uniform_int_distribution<int> indices(0, length - 1);
        for (int s = 0; s < kSamples; ++s) {
            const int k = indices(engine);
            const double phase = (static_cast<double>(k) * -6.283185307179586) / length;
            const Oracle o = oracle(phase);
            ASSERT_EQ(bits(plan->twiddle_table[k].re), bits(o.cos)) << length << " " << k;
            ASSERT_EQ(bits(plan->twiddle_table[k].im), bits(o.sin)) << length << " " << k;
        }
    }
}

// The multiprecision path on its own, for any double of the range: random ones, and those
// closest to the multiples of pi/2, where the reduction cancels most.
TEST(TwiddleOracle, MultiprecisionPathAlone) {
    std::vector<double> inputs;
    std::mt19937_64 engine(7);
    std::uniform_real_distribution<double> range(-7.0, 7.0);
    for (int i = 0; i < 4000; ++i) inputs.push_back(range(engine));
    // The doubles nearest pi/2, pi, 3*pi/2 and 2*pi.
    for (double nearest : {0x1.921fb54442d18p+0, 0x1.921fb54442d18p+1, 0x1.2d97c7f3321d2p+2,
                           0x1.921fb54442d18p+2}) {
        double x = nearest;
        for (int step = 0; step < 3; ++step) x = std::nextafter(x, 0.0);
        for (int step = 0; step < 7; ++step, x = std::nextafter(x, 8.0)) {
            inputs.push_back(x);
            inputs.push_back(-x);
        }
    }
    for (double x : {0x1p-27, -0x1p-27, 0x1.0000000000001p-27, 1e-3, 0.5, 1.0, 2.0, 4.0, 6.5}) {
        inputs.push_back(x);
    }
    for (double x : inputs) {
        const Oracle o = oracle(x);
        EXPECT_EQ(bits(vornfft::cos_or_sin_multiprecision(x, true)), bits(o.cos)) << hex(x);
        EXPECT_EQ(bits(vornfft::cos_or_sin_multiprecision(x, false)), bits(o.sin)) << hex(x);
        const vornfft::CosSin cs = vornfft::cos_sin(x);
        EXPECT_EQ(bits(cs.cos), bits(o.cos)) << hex(x);
        EXPECT_EQ(bits(cs.sin), bits(o.sin)) << hex(x);
    }
}

// Tiny phases, down to the smallest doubles: cos is 1 and sin the phase itself.
TEST(TwiddleOracle, TinyPhases) {
    for (double x : {0.0, -0.0, 0x1p-1074, -0x1p-1074, 0x1p-1022, 1e-300, -1e-20,
                     0x1.fffffffffffffp-28, 0x1p-26, -0x1p-26, 0x1.8p-27}) {
        const Oracle o = oracle(x);
        const vornfft::CosSin cs = vornfft::cos_sin(x);
        EXPECT_EQ(bits(cs.cos), bits(o.cos)) << hex(x);
        EXPECT_EQ(bits(cs.sin), bits(x == 0 ? x : o.sin)) << hex(x);
    }
}

}  // namespace
