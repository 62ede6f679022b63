// Complex transforms: results bit-identical to the stated operations, and the known values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "reference_fft.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

// Lengths that pass through every kernel: radix 1 alone, each dedicated radix alone and nested,
// general radices alone, nested and mixed with the dedicated ones, and a general radix above the
// size kept on the stack.
const int kLengths[] = {1,  2,  3,  4,  5,  6,  7,   8,   9,   10,  12,  15,  16,  20,  25,  27,
                        30, 32, 49, 60, 64, 77, 100, 121, 125, 143, 169, 210, 243, 256, 360, 1000,
                        1001, 37, 74, 2 * 3 * 5 * 7 * 11, 1024 * 3};

// Each length runs with flags 0 to 2 and strides 1 to 3, out of place and then in place. Both
// results are held to the same reference output, so the two modes must also agree with each other.
TEST(ComplexTransform, MatchesTheStatedOperationsBitForBit) {
    for (int length : kLengths) {
        for (int flag : {0, 1, 2}) {
            PlanPtr plan(vorn_fft_alloc(length, flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            for (int stride : {1, 2, 3}) {
                // The buffer holds length * stride samples, which covers the last strided read at
                // (length - 1) * stride: length 5 with stride 3 gives 15 samples and a last read
                // at index 12.
                const auto input = random_samples(static_cast<size_t>(length) * stride, length + stride);
                const auto expected = reference::transform(input.data(), length, flag, stride);

                // The output is packed whatever the input stride, so it needs only length
                // elements.
                std::vector<C> out(length);
                vorn_fft_stride(plan.get(), input.data(), out.data(), stride);
                EXPECT_TRUE(same_bits(out.data(), expected.data(), length))
                    << "out of place, length " << length << " flag " << flag << " stride " << stride;

                // Work on a copy, because the untouched input is needed below to check the samples
                // past the output.
                std::vector<C> in_place = input;
                vorn_fft_stride(plan.get(), in_place.data(), in_place.data(), stride);
                EXPECT_TRUE(same_bits(in_place.data(), expected.data(), length))
                    << "in place, length " << length << " flag " << flag << " stride " << stride;
                // In place with a stride, only the first `length` samples are written.
                for (size_t i = length; i < in_place.size(); ++i) {
                    // With stride 1 the buffer ends at length and this loop has no passes. An
                    // ASSERT ends the whole test at the first changed sample instead of reporting
                    // a long run of them.
                    ASSERT_EQ(bits(in_place[i].re), bits(input[i].re));
                    ASSERT_EQ(bits(in_place[i].im), bits(input[i].im));
                }
            }
        }
    }
}

// Both results come from the library, so this proves only that the two entry points agree, not
// that the values are right.
TEST(ComplexTransform, VornFftEqualsStrideOne) {
    for (int length : {12, 97, 1024}) {
        PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
        const auto input = random_samples(length, 7);
        std::vector<C> a(length), b(length);
        vorn_fft(plan.get(), input.data(), a.data());
        vorn_fft_stride(plan.get(), input.data(), b.data(), 1);
        EXPECT_TRUE(same_bits(a.data(), b.data(), length));
    }
}

TEST(ComplexTransform, LengthOneCopiesTheSample) {
    for (int flag : {0, 1}) {
        PlanPtr plan(vorn_fft_alloc(1, flag, nullptr, nullptr));
        const C in{0.25, -3.5};
        // Start from values that differ from the input, so a call that wrote nothing would fail
        // the comparison.
        C out{99.0, 99.0};
        vorn_fft(plan.get(), &in, &out);
        EXPECT_EQ(bits(out.re), bits(in.re));
        EXPECT_EQ(bits(out.im), bits(in.im));
    }
}

TEST(ComplexTransform, LengthTwoIsSumAndDifference) {
    for (int flag : {0, 1}) {
        PlanPtr plan(vorn_fft_alloc(2, flag, nullptr, nullptr));
        const C in[2] = {{1.5, -2.0}, {0.25, 4.0}};
        C out[2];
        vorn_fft(plan.get(), in, out);
        EXPECT_EQ(out[0].re, 1.75);
        EXPECT_EQ(out[0].im, 2.0);
        EXPECT_EQ(out[1].re, 1.25);
        EXPECT_EQ(out[1].im, -6.0);
    }
}

TEST(ComplexTransform, LengthFourUnitSamples) {
    PlanPtr forward(vorn_fft_alloc(4, 0, nullptr, nullptr));
    PlanPtr inverse(vorn_fft_alloc(4, 1, nullptr, nullptr));
    const C impulse[4] = {{1, 0}, {0, 0}, {0, 0}, {0, 0}};
    const C shifted[4] = {{0, 0}, {1, 0}, {0, 0}, {0, 0}};
    C out[4];
    vorn_fft(forward.get(), impulse, out);
    for (const C &c : out) {
        EXPECT_EQ(c.re, 1.0);
        EXPECT_EQ(c.im, 0.0);
    }
    // A unit sample at index 1 makes output k the twiddle exp(-2*pi*i*k/4) itself: 1, -i, -1, i.
    const double fwd[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};
    vorn_fft(forward.get(), shifted, out);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].re, fwd[k][0]) << k;
        EXPECT_EQ(out[k].im, fwd[k][1]) << k;
    }
    vorn_fft(inverse.get(), shifted, out);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(out[k].re, fwd[k][0]) << k;
        // The inverse gives the conjugates. Where the table holds 0 the negation yields -0.0,
        // which still compares equal to 0.0.
        EXPECT_EQ(out[k].im, -fwd[k][1]) << k;
    }
}

TEST(ComplexTransform, LengthThreeUnitSample) {
    PlanPtr forward(vorn_fft_alloc(3, 0, nullptr, nullptr));
    PlanPtr inverse(vorn_fft_alloc(3, 1, nullptr, nullptr));
    const C in[3] = {{0, 0}, {1, 0}, {0, 0}};
    C f[3], i[3];
    vorn_fft(forward.get(), in, f);
    vorn_fft(inverse.get(), in, i);
    const double h = std::sqrt(3.0) / 2;
    EXPECT_EQ(f[0].re, 1.0);
    EXPECT_EQ(f[0].im, 0.0);
    // The square root of 3 is irrational, so these parts get a tolerance, while the sum in f[0] is
    // exact.
    EXPECT_NEAR(f[1].re, -0.5, 1e-15);
    EXPECT_NEAR(f[1].im, -h, 1e-15);
    EXPECT_NEAR(f[2].re, -0.5, 1e-15);
    EXPECT_NEAR(f[2].im, h, 1e-15);
    for (int k = 0; k < 3; ++k) {
        // No tolerance here: the inverse has to mirror the forward result exactly, rounding
        // included.
        EXPECT_EQ(i[k].re, f[k].re);
        EXPECT_EQ(i[k].im, -f[k].im);
    }
}

TEST(ComplexTransform, ImpulseConstantAndRoundTrip) {
    for (int length : {5, 6, 13, 25, 60, 97, 256}) {
        PlanPtr forward(vorn_fft_alloc(length, 0, nullptr, nullptr));
        PlanPtr inverse(vorn_fft_alloc(length, 1, nullptr, nullptr));
        std::vector<C> x(length, C{0, 0}), y(length);
        x[0] = C{1, 0};
        vorn_fft(forward.get(), x.data(), y.data());
        // Only x[0] is nonzero and its twiddle is 1 in every output, so each bin must be exactly
        // 1.
        for (const C &c : y) {
            EXPECT_EQ(c.re, 1.0);
            EXPECT_EQ(c.im, 0.0);
        }
        std::fill(x.begin(), x.end(), C{0.5, -2.0});
        vorn_fft(forward.get(), x.data(), y.data());
        // A constant input adds up in bin 0 alone: length 5 gives 2.5 and -10. In the other bins
        // the roots of unity cancel, leaving rounding error that the tolerance lets grow with the
        // length.
        EXPECT_NEAR(y[0].re, 0.5 * length, 1e-12 * length);
        EXPECT_NEAR(y[0].im, -2.0 * length, 1e-12 * length);
        for (int k = 1; k < length; ++k) EXPECT_NEAR(std::hypot(y[k].re, y[k].im), 0.0, 1e-12 * length);

        x = random_samples(length, 3);
        std::vector<C> back(length);
        vorn_fft(forward.get(), x.data(), y.data());
        vorn_fft(inverse.get(), y.data(), back.data());
        for (int k = 0; k < length; ++k) {
            // Neither direction scales, so a round trip multiplies by the length: at length 60 a
            // sample of 0.5 returns as 30.
            EXPECT_NEAR(back[k].re, length * x[k].re, 1e-12 * length);
            EXPECT_NEAR(back[k].im, length * x[k].im, 1e-12 * length);
        }
    }
}

TEST(ComplexTransform, InPlaceWithStrideTwoWritesTheFirstSamples) {
    PlanPtr plan(vorn_fft_alloc(4, 0, nullptr, nullptr));
    // The 9s sit at the odd indices that stride 2 skips, so reading any of them would spoil the
    // sums. The transform sees 1, 2, 3, 4: bin 0 is 10 and bin 1 is 1 - 2i - 3 + 4i = -2 + 2i.
    std::vector<C> data = {{1, 0}, {9, 9}, {2, 0}, {9, 9}, {3, 0}, {9, 9}, {4, 0}, {9, 9}};
    vorn_fft_stride(plan.get(), data.data(), data.data(), 2);
    const double expected[4][2] = {{10, 0}, {-2, 2}, {-2, 0}, {-2, -2}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(data[k].re, expected[k][0]) << k;
        EXPECT_EQ(data[k].im, expected[k][1]) << k;
    }
    // Outputs fill indices 0 to 3, so the later inputs must survive: index 4 still holds 3 and
    // index 6 still holds 4.
    for (int k = 4; k < 8; k += 2) EXPECT_EQ(data[k].re, k / 2 + 1.0);
    EXPECT_EQ(data[5].re, 9.0);
    EXPECT_EQ(data[7].re, 9.0);
}

TEST(ComplexTransform, NullArgumentsDoNothing) {
    PlanPtr plan(vorn_fft_alloc(8, 0, nullptr, nullptr));
    // This call and the last one have no result to compare; they pass by returning without a
    // crash.
    vorn_fft(plan.get(), nullptr, nullptr);
    std::vector<C> data(8, C{1, 2});
    const std::vector<C> before = data;
    vorn_fft(plan.get(), nullptr, data.data());
    // With a null plan the valid buffer must stay as it was, which the comparison with the earlier
    // copy checks for this call and the one before it.
    vorn_fft(nullptr, data.data(), data.data());
    EXPECT_TRUE(same_bits(data.data(), before.data(), 8));
    vorn_fft(plan.get(), data.data(), nullptr);
}

}  // namespace
