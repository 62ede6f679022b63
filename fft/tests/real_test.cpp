// Real-input transforms: plan layout and sizing, exact results and the known values.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "reference_fft.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

// Header of three pointers, rounded up to a multiple of 8 bytes.
constexpr uint32_t kHeader = (3 * sizeof(void *) + 7) / 8 * 8;

// For m = n / 2 this adds the pointer header, a complex half plan of 264 + 16 * m bytes, then m
// scratch values and m / 2 split twiddles at 16 bytes each. 3 * m / 2 rounds down, which matches m
// + m / 2 for odd m too: m = 5 gives 7 = 5 + 2.
uint32_t real_need(uint32_t m) { return kHeader + (264 + 16 * m) + 16 * (3 * m / 2); }

// With no buffer, the allocator returns null and reports the size through the count. Eight samples
// mean m = 4, so the half plan takes 264 + 64 = 328 bytes and scratch plus twiddles take 16 * 6 =
// 96.
TEST(RealPlan, SizeQueryForEightSamples) {
    uint32_t count = 0;
    EXPECT_EQ(vorn_fftr_alloc(8, 0, nullptr, &count), nullptr);
    EXPECT_EQ(count, kHeader + 328 + 96);
}

TEST(RealPlan, UnsupportedLengthsBuildNothingAndLeaveTheCount) {
    // Odd, zero and negative lengths are refused, and so are even ones whose byte count no longer
    // fits in 32 bits. At 214748352 the need passes 2^32 by a few bytes.
    for (int n : {1, 7, 0, -2, -7, INT32_MIN, 214748352, INT32_MAX - 1, INT32_MAX}) {
        // A recognisable start value shows that a refused length leaves the count untouched
        // instead of setting it to zero.
        uint32_t count = 0xDEADBEEFu;
        EXPECT_EQ(vorn_fftr_alloc(n, 0, nullptr, &count), nullptr) << n;
        EXPECT_EQ(count, 0xDEADBEEFu) << n;
        EXPECT_EQ(vorn_fftr_alloc(n, 0, nullptr, nullptr), nullptr) << n;
    }
    uint32_t count = 0;
    // The largest length that fits: with 8-byte pointers the need is 4294967280 bytes, 16 below
    // 2^32.
    EXPECT_EQ(vorn_fftr_alloc(214748350, 0, nullptr, &count), nullptr);
    EXPECT_EQ(count, real_need(107374175));
}

TEST(RealPlan, LayoutInACallersBuffer) {
    // The halves are 1, 2, 5, 11 and 48, so odd halves are covered, as is m = 1, which has no
    // split twiddles at all.
    for (int n : {2, 4, 10, 22, 96}) {
        const uint32_t m = n / 2;
        const uint32_t need = real_need(m);
        // A vector of doubles gives the block 8-byte alignment, and the extra element covers the
        // rounding down of need / 8.
        std::vector<double> storage(need / 8 + 1);
        // One byte too few must fail but still store the full need in the count, which the next
        // call then passes back as the buffer size.
        uint32_t count = need - 1;
        EXPECT_EQ(vorn_fftr_alloc(n, 0, storage.data(), &count), nullptr);
        EXPECT_EQ(count, need);
        // The plan lives inside storage, so it stays a raw pointer: the vector owns the memory and
        // the plan must not be freed.
        vorn_fftr_plan *plan = vorn_fftr_alloc(n, 0, storage.data(), &count);
        ASSERT_EQ(static_cast<void *>(plan), storage.data());
        EXPECT_EQ(count, need);
        auto *base = reinterpret_cast<unsigned char *>(storage.data());
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->half_plan), base + kHeader);
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->scratch), base + kHeader + 264 + 16 * m);
        EXPECT_EQ(plan->split_twiddles, plan->scratch + m);
        EXPECT_EQ(plan->half_plan->length, static_cast<int>(m));
        // Every double of the block is 8-byte aligned.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(plan->half_plan->twiddle_table) % 8, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(plan->scratch) % 8, 0u);
        // The split twiddles end exactly at the memory need.
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->split_twiddles + m / 2), base + need);
    }
}

// Split twiddle k - 1 is the cosine and sine of the stated angle, each correctly rounded (the
// expected values are binary128 cosq and sinq rounded once; glibc's results are one ulp off in
// the first cosine and the second sine).
TEST(RealPlan, SplitTwiddlesAreTheCorrectlyRoundedCosAndSinOfTheStatedAngle) {
    struct Case {
        int N, k;
        double cos, sin;  // of the forward angle; the inverse one has the conjugate
    };
    // The listed values fit the angle -pi * (k / m + 1/2) with m = N / 2. For N = 40, k = 10 that
    // is -pi, and the sine is about -1.2e-16 rather than zero because the angle is itself rounded
    // to a double first.
    const Case cases[] = {
        {70, 6, -0x1.069abbed33677p-1, -0x1.b78699ab9f101p-1},
        {106, 21, -0x1.e507f5b8e2a66p-1, -0x1.47f4d210f13dbp-2},
        {40, 5, -0x1.6a09e667f3bccp-1, -0x1.6a09e667f3bcdp-1},
        {40, 10, -0x1p+0, -0x1.1a62633145c07p-53},
    };
    for (const Case &c : cases) {
        // Flags 1 and 2 both select the inverse direction, and the half plan must keep the flag
        // exactly as passed.
        for (int flag : {0, 1, 2}) {
            RealPlanPtr plan(vorn_fftr_alloc(c.N, flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            EXPECT_EQ(plan->half_plan->inverse_flag, flag);
            const vorn_fft_complex &w = plan->split_twiddles[c.k - 1];
            EXPECT_EQ(bits(w.re), bits(c.cos)) << c.N << " " << c.k << " " << flag;
            EXPECT_EQ(bits(w.im), bits(flag == 0 ? c.sin : -c.sin)) << c.N << " " << c.k << " " << flag;
        }
    }
}

TEST(RealTransform, MatchesTheStatedOperationsBitForBit) {
    std::vector<int> lengths;
    for (int n = 2; n <= 64; n += 2) lengths.push_back(n);
    // The halves of these lengths include the primes 37 and 97, the powers 49, 125 and 2048, and
    // 1001 = 7 * 11 * 13, so large and mixed factors are exercised as well.
    for (int n : {74, 98, 194, 250, 1000, 2002, 4096, 48000}) lengths.push_back(n);
    for (int n : lengths) {
        const int m = n / 2;
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(inverse, nullptr);
        const auto time = random_reals(n, n);
        const auto expected = reference::real_forward(time.data(), n);
        std::vector<C> freq(m + 1);
        vorn_fftr(forward.get(), time.data(), freq.data());
        ASSERT_TRUE(same_bits(freq.data(), expected.data(), m + 1)) << "forward " << n;
        // Comparing bits also rejects a negative zero, which == would accept.
        EXPECT_EQ(bits(freq[0].im), bits(0.0));
        EXPECT_EQ(bits(freq[m].im), bits(0.0));

        // The inverse gets its own random spectrum rather than the forward result, so an error in
        // one direction cannot hide one in the other.
        auto spectrum = random_samples(m + 1, n + 1);
        const auto expected_time = reference::real_inverse(spectrum.data(), n);
        std::vector<double> back(n);
        vorn_fftri(inverse.get(), spectrum.data(), back.data());
        ASSERT_EQ(std::memcmp(back.data(), expected_time.data(), n * sizeof(double)), 0) << "inverse " << n;
    }
}

// With m = 1 the bins are just the sum and difference, 3 - 1.25 = 1.75 and 3 + 1.25 = 4.25. The
// inverse gives 1.75 + 4.25 = 6 and 1.75 - 4.25 = -2.5, twice the input. All of these are exact in
// binary, so equality is the right check.
TEST(RealTransform, TwoSamples) {
    RealPlanPtr forward(vorn_fftr_alloc(2, 0, nullptr, nullptr));
    RealPlanPtr inverse(vorn_fftr_alloc(2, 1, nullptr, nullptr));
    const double x[2] = {3.0, -1.25};
    C f[2];
    vorn_fftr(forward.get(), x, f);
    EXPECT_EQ(f[0].re, 1.75);
    EXPECT_EQ(bits(f[0].im), bits(0.0));
    EXPECT_EQ(f[1].re, 4.25);
    EXPECT_EQ(bits(f[1].im), bits(0.0));
    double back[2];
    vorn_fftri(inverse.get(), f, back);
    EXPECT_EQ(back[0], 6.0);
    EXPECT_EQ(back[1], -2.5);
}

TEST(RealTransform, FourSamplesKeepTheSecondWriteOfTheMiddleBin) {
    RealPlanPtr forward(vorn_fftr_alloc(4, 0, nullptr, nullptr));
    const double x[4] = {1.0, 2.0, 3.0, 4.0};
    C f[3];
    vorn_fftr(forward.get(), x, f);
    // Z = (4 + 6i, -2 - 2i); with W = (cos, sin) of -3*pi/4 the second formula for bin 1 gives
    // exactly what these doubles produce.
    const C z1{-2.0, -2.0};
    const C w = forward->split_twiddles[0];
    // Here f1 = (-4, 0) and f2 = (0, -4), so t is close to (0, 4) and bin 1 close to (-2, 2). The
    // bit checks pin down the rounding left by the twiddle, while the later EXPECT_NEAR checks
    // confirm the mathematical value.
    const C f1{z1.re + z1.re, z1.im - z1.im};
    const C f2{z1.re - z1.re, z1.im + z1.im};
    const C t{f2.re * w.re - f2.im * w.im, f2.im * w.re + f2.re * w.im};
    // The outer bins come from Z[0] = 4 + 6i alone: 4 + 6 = 10 and 4 - 6 = -2.
    EXPECT_EQ(f[0].re, 10.0);
    EXPECT_EQ(bits(f[1].re), bits((f1.re - t.re) * 0.5));
    EXPECT_EQ(bits(f[1].im), bits((t.im - f1.im) * 0.5));
    EXPECT_EQ(f[2].re, -2.0);
    EXPECT_NEAR(f[1].re, -2.0, 1e-15);
    EXPECT_NEAR(f[1].im, 2.0, 1e-15);
}

TEST(RealTransform, RoundTripReturnsNTimesTheInput) {
    for (int n : {2, 6, 14, 26, 100, 1024, 2018}) {
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 2, nullptr, nullptr));
        const auto x = random_reals(n, 11);
        std::vector<C> f(n / 2 + 1);
        std::vector<double> back(n);
        vorn_fftr(forward.get(), x.data(), f.data());
        vorn_fftri(inverse.get(), f.data(), back.data());
        // The transforms are unnormalised, so each sample returns multiplied by n, and the
        // tolerance grows with n to match.
        for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], n * x[i], 1e-12 * n) << n << " " << i;
    }
}

// Bins 0 and n/2 of a real signal's spectrum are purely real. Changing their imaginary parts must
// therefore not alter a single output bit.
TEST(RealTransform, InverseIgnoresImaginaryPartsOfTheEdgeBins) {
    RealPlanPtr inverse(vorn_fftr_alloc(12, 1, nullptr, nullptr));
    auto spectrum = random_samples(7, 5);
    std::vector<double> a(12), b(12);
    vorn_fftri(inverse.get(), spectrum.data(), a.data());
    spectrum[0].im = 123.0;
    spectrum[6].im = -7.0;
    vorn_fftri(inverse.get(), spectrum.data(), b.data());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), sizeof(double) * 12), 0);
}

TEST(RealTransform, RealAndComplexArraysMayShareMemory) {
    for (int n : {8, 14, 74}) {
        const int m = n / 2;
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
        const auto x = random_reals(n, 2);
        std::vector<C> separate(m + 1);
        vorn_fftr(forward.get(), x.data(), separate.data());

        // The array needs m + 1 complex values, two doubles more than the n samples: n = 8 takes 5
        // bins, or 10 doubles, with the samples in the first 8.
        std::vector<C> shared(m + 1);
        std::memcpy(shared.data(), x.data(), n * sizeof(double));
        vorn_fftr(forward.get(), reinterpret_cast<double *>(shared.data()), shared.data());
        EXPECT_TRUE(same_bits(shared.data(), separate.data(), m + 1));

        std::vector<double> back(n);
        vorn_fftri(inverse.get(), separate.data(), back.data());
        // The shared array still holds the forward spectrum here and is overwritten by the
        // samples. Only the first n doubles are compared, since the last two are not part of the
        // signal.
        vorn_fftri(inverse.get(), shared.data(), reinterpret_cast<double *>(shared.data()));
        EXPECT_EQ(std::memcmp(shared.data(), back.data(), n * sizeof(double)), 0);
    }
}

TEST(RealTransform, PlanOfTheWrongDirectionWritesNothing) {
    RealPlanPtr forward(vorn_fftr_alloc(16, 0, nullptr, nullptr));
    RealPlanPtr inverse(vorn_fftr_alloc(16, 1, nullptr, nullptr));
    const auto x = random_reals(16, 1);
    // Sixteen samples have 9 bins. The fill values 7 and, further down, 5 reveal any write made by
    // a plan of the wrong direction.
    std::vector<C> freq(9, C{7.0, 7.0});
    vorn_fftr(inverse.get(), x.data(), freq.data());
    for (const C &c : freq) EXPECT_TRUE(c.re == 7.0 && c.im == 7.0);
    std::vector<double> time(16, 5.0);
    vorn_fftri(forward.get(), freq.data(), time.data());
    for (double t : time) EXPECT_EQ(t, 5.0);
}

}  // namespace
