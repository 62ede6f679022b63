// Multi-dimensional complex transforms: plan layout and sizing, refused dimensions, and results
// bit-identical to the stated passes, in place and out of place.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "nd_reference.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
constexpr double kPi = 3.14159265358979323846;
using reference::Dims;
using NdPlanPtr = std::unique_ptr<vorn_fftnd_plan, FreeDeleter>;

// The sum is formed in 64 bits before narrowing. 36 becomes 43 / 8 * 8 = 40, while a multiple of 8
// such as 24 stays as it is.
constexpr uint32_t round8(uint64_t x) { return static_cast<uint32_t>((x + 7) / 8 * 8); }
// Two 32-bit fields and three pointers, rounded up to a multiple of 8 bytes.
constexpr uint32_t kHeader = round8(8 + 3 * sizeof(void *));

// One sub-plan pointer and one 32-bit length per dimension, rounded up once for both arrays
// together. With 8-byte pointers three dimensions take 36 bytes, rounded to 40; zero dimensions
// take none.
uint32_t arrays_bytes(size_t n) { return round8(n * (sizeof(void *) + 4)); }

// The expected plan size, computed apart from the library: header, the two arrays, 16 bytes of
// scratch per point, then 264 + 16 * d bytes for each sub-plan. With 8-byte pointers (2, 3) needs
// 32 + 24 + 96 + 296 + 312 = 760. Each term is a multiple of 8, so dividing the need by 8 gives an
// exact number of doubles.
uint32_t nd_need(const Dims &dims) {
    uint32_t plans = 0;
    for (int d : dims) plans += 264 + 16 * d;
    return kHeader + arrays_bytes(dims.size()) + 16 * reference::product(dims) + plans;
}

std::string describe(const Dims &dims) {
    std::string s = "(";
    for (size_t i = 0; i < dims.size(); ++i) s += (i ? ", " : "") + std::to_string(dims[i]);
    return s + ")";
}

// With both the buffer and the count null, the library allocates the block itself, and the
// returned pointer owns it.
NdPlanPtr make_plan(const Dims &dims, int flag) {
    return NdPlanPtr(vorn_fftnd_alloc(dims.data(), static_cast<int32_t>(dims.size()), flag,
                                      nullptr, nullptr));
}

// The dimension sets of the bit-exact and in-place tests: odd and even counts, lengths of 1,
// general radices (7, 11, 13) and one served with heap scratch (37). Passes over 8 columns or
// more gather them in batches and transform the last few straight from their strided source:
// (20, 24) and (9, 16, 12) run several batches with tails of every size.
const std::vector<Dims> kDimensionSets = {
    {},        {1},          {7},        {16},          {3, 4},       {2, 8},
    {5, 2},    {1, 1},       {1, 8},     {8, 1},        {13, 11},     {37, 2},
    {2, 3, 4}, {2, 3, 6},    {4, 1, 3},  {3, 1, 5, 2},  {2, 2, 2, 2, 3},
    {20, 24},  {9, 16, 12},
};

// A null buffer with a count pointer only asks for the size: the call returns null and stores the
// need. The last three terms are 16 * 6 for the scratch, 264 + 16 * 2 and 264 + 16 * 3 for the
// sub-plans.
TEST(NdPlan, SizeQueryForTwoByThree) {
    const int32_t dims[] = {2, 3};
    uint32_t count = 0;
    EXPECT_EQ(vorn_fftnd_alloc(dims, 2, 0, nullptr, &count), nullptr);
    EXPECT_EQ(count, kHeader + 2 * (sizeof(void *) + 4) + 96 + 296 + 312);
}

// Checks that a plan is one contiguous block in a fixed order: header, sub-plan pointers, lengths,
// scratch, then the sub-plans in dimension order.
TEST(NdPlan, LayoutInACallersBuffer) {
    for (const Dims &dims : kDimensionSets) {
        const uint32_t need = nd_need(dims);
        const int32_t n = static_cast<int32_t>(dims.size());
        // Doubles give the buffer the 8-byte alignment that the later checks rely on. The 1.5 fill
        // makes a stray write visible, and two spare elements lie past the need.
        std::vector<double> storage(need / 8 + 2, 1.5);
        uint32_t count = 0;
        EXPECT_EQ(vorn_fftnd_alloc(dims.data(), n, 1, nullptr, &count), nullptr);
        EXPECT_EQ(count, need) << describe(dims);

        // One byte short: nothing is built and the buffer is untouched.
        count = need - 1;
        EXPECT_EQ(vorn_fftnd_alloc(dims.data(), n, 1, storage.data(), &count), nullptr);
        EXPECT_EQ(count, need);
        for (double x : storage) ASSERT_EQ(x, 1.5);

        // The refused call has put the full need back into count, so it can be passed on
        // unchanged. The flag 2 shows further down that the value reaches the sub-plans as given
        // and is not reduced to 0 or 1.
        vorn_fftnd_plan *plan = vorn_fftnd_alloc(dims.data(), n, 2, storage.data(), &count);
        ASSERT_EQ(static_cast<void *>(plan), storage.data()) << describe(dims);
        EXPECT_EQ(count, need);
        EXPECT_EQ(plan->point_count, reference::product(dims));
        EXPECT_EQ(plan->dim_count, n);
        auto *base = reinterpret_cast<unsigned char *>(storage.data());
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->dim_plans), base + kHeader);
        // The lengths follow the pointer array without a gap; any padding comes after both arrays.
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->dim_lengths),
                  base + kHeader + n * sizeof(void *));
        // The cursor walks the block area by area, so a wrong size in one area shows up at the
        // start of the next.
        unsigned char *cursor = base + kHeader + arrays_bytes(dims.size());
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->scratch), cursor);
        cursor += 16 * reference::product(dims);
        for (int32_t i = 0; i < n; ++i) {
            EXPECT_EQ(plan->dim_lengths[i], dims[i]);
            ASSERT_EQ(reinterpret_cast<unsigned char *>(plan->dim_plans[i]), cursor);
            EXPECT_EQ(plan->dim_plans[i]->length, dims[i]);
            EXPECT_EQ(plan->dim_plans[i]->inverse_flag, 2);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(plan->dim_plans[i]->twiddle_table) % 8, 0u);
            cursor += 264 + 16 * dims[i];
        }
        // The last sub-plan must end exactly at the stated need, with no bytes left over.
        EXPECT_EQ(cursor, base + need) << describe(dims);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(plan->scratch) % 8, 0u);
    }
}

TEST(NdPlan, TheLengthsAreCopied) {
    std::vector<int32_t> dims = {4, 6};
    NdPlanPtr plan(vorn_fftnd_alloc(dims.data(), 2, 0, nullptr, nullptr));
    ASSERT_NE(plan, nullptr);
    EXPECT_NE(plan->dim_lengths, dims.data());
    // Overwriting the caller's array after the build would show through if the plan had kept a
    // pointer to it.
    dims = {0, 0};
    EXPECT_EQ(plan->dim_lengths[0], 4);
    EXPECT_EQ(plan->dim_lengths[1], 6);
}

// One refused request. null_lengths is a separate field because data() of an empty vector need not
// be null.
struct Refused {
    const char *why;
    std::vector<int32_t> dims;
    int32_t count;  // the dimension count passed, which may disagree with dims.size()
    bool null_lengths;
};

// The size cases sit close to their limits. 65536 * 32768 is 2^31, one over INT32_MAX, and 65536 *
// 65536 * 2 is 2^33, which is 0 in 32 bits. For one dimension of 268435440 the sub-plan alone
// takes 2^32 + 8 bytes; with 268435439 it takes 2^32 - 8 and fits, but the scratch pushes the
// total over.
TEST(NdPlan, UnsupportedDimensionsBuildNothingAndLeaveTheCount) {
    const Refused cases[] = {
        {"negative count", {4}, -1, false},
        {"most negative count", {4}, INT32_MIN, false},
        {"null lengths", {}, 2, true},
        {"zero length", {4, 0, 3}, 3, false},
        {"negative length", {-4}, 1, false},
        {"point count over INT32_MAX", {65536, 32768}, 2, false},
        {"point count wraps to a small value", {65536, 65536, 2}, 3, false},
        {"need over 32 bits", {1 << 24, 16}, 2, false},
        {"one dimension's plan need over 32 bits", {268435440}, 1, false},
        {"whole need over 32 bits with one dimension", {268435439}, 1, false},
    };
    for (const Refused &c : cases) {
        const int32_t *lengths = c.null_lengths ? nullptr : c.dims.data();
        // A recognisable start value tells a count left alone from one that was set to 0.
        uint32_t count = 0xDEADBEEFu;
        EXPECT_EQ(vorn_fftnd_alloc(lengths, c.count, 0, nullptr, &count), nullptr) << c.why;
        EXPECT_EQ(count, 0xDEADBEEFu) << c.why;
        EXPECT_EQ(vorn_fftnd_alloc(lengths, c.count, 0, nullptr, nullptr), nullptr) << c.why;
    }
}

// With a count of 0 the null lengths pointer is accepted. The empty product is one point, so the
// need is the header plus 16 bytes of scratch, with no arrays and no sub-plans, and the transform
// copies its single value.
TEST(NdPlan, ZeroDimensionsMakeASinglePoint) {
    uint32_t count = 0;
    EXPECT_EQ(vorn_fftnd_alloc(nullptr, 0, 0, nullptr, &count), nullptr);
    EXPECT_EQ(count, kHeader + 16u);
    NdPlanPtr plan(vorn_fftnd_alloc(nullptr, 0, 0, nullptr, nullptr));
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->point_count, 1);
    // The negative zero matters: adding 0.0 to it would give +0.0, which compares equal as a
    // number but differs in its bits.
    const C in{-0.0, 3.25};
    C out{7, 7};
    vorn_fftnd(plan.get(), &in, &out);
    EXPECT_TRUE(same_bits(&out, &in, 1));
}

TEST(NdTransform, MatchesTheStatedPassesBitForBit) {
    for (const Dims &dims : kDimensionSets) {
        const int points = reference::product(dims);
        for (int flag : {0, 1}) {
            NdPlanPtr plan = make_plan(dims, flag);
            ASSERT_NE(plan, nullptr) << describe(dims);
            const auto input = random_samples(points, points + flag);
            // One expected result serves the out-of-place, in-place and repeated runs, so all
            // three must agree with the reference and with each other.
            const auto expected = reference::nd_transform(input.data(), dims, flag);

            std::vector<C> out(points);
            vorn_fftnd(plan.get(), input.data(), out.data());
            EXPECT_TRUE(same_bits(out.data(), expected.data(), points))
                << describe(dims) << " flag " << flag;

            // Input and output are the same array here, so a pass that wrote a value before its
            // old content had been read would change the result.
            std::vector<C> in_place = input;
            vorn_fftnd(plan.get(), in_place.data(), in_place.data());
            EXPECT_TRUE(same_bits(in_place.data(), expected.data(), points))
                << "in place " << describe(dims) << " flag " << flag;

            // A second run on a plan whose scratch holds the last transform's data.
            vorn_fftnd(plan.get(), input.data(), out.data());
            EXPECT_TRUE(same_bits(out.data(), expected.data(), points)) << describe(dims);
        }
    }
}

// A plan with one dimension must give the same bits as vorn_fft on the same length, not merely
// close values.
TEST(NdTransform, OneDimensionIsTheComplexTransform) {
    for (int length : {1, 6, 49, 64, 1000}) {
        for (int flag : {0, 1}) {
            const int32_t dims[] = {length};
            NdPlanPtr plan(vorn_fftnd_alloc(dims, 1, flag, nullptr, nullptr));
            PlanPtr one(vorn_fft_alloc(length, flag, nullptr, nullptr));
            const auto input = random_samples(length, length);
            std::vector<C> expected(length), out(length);
            vorn_fft(one.get(), input.data(), expected.data());
            vorn_fftnd(plan.get(), input.data(), out.data());
            EXPECT_TRUE(same_bits(out.data(), expected.data(), length)) << length;
        }
    }
}

// A dimension of length 1 leaves its axis alone: (1, L) and (L, 1) are the transform of L
// points, and (A, 1, B) is the transform over (A, B).
TEST(NdTransform, ALengthOfOneLeavesItsAxisUnchanged) {
    const auto input = random_samples(60, 3);
    PlanPtr one(vorn_fft_alloc(60, 0, nullptr, nullptr));
    std::vector<C> expected(60), out(60);
    vorn_fft(one.get(), input.data(), expected.data());
    for (const Dims &dims : {Dims{1, 60}, Dims{60, 1}, Dims{1, 60, 1}}) {
        NdPlanPtr plan = make_plan(dims, 0);
        vorn_fftnd(plan.get(), input.data(), out.data());
        EXPECT_TRUE(same_bits(out.data(), expected.data(), 60)) << describe(dims);
    }
    // Both shapes hold 60 points, so the same input serves them and the two outputs can be
    // compared element by element.
    NdPlanPtr flat = make_plan({6, 10}, 0), padded = make_plan({6, 1, 10}, 0);
    std::vector<C> flat_out(60);
    vorn_fftnd(flat.get(), input.data(), flat_out.data());
    vorn_fftnd(padded.get(), input.data(), out.data());
    EXPECT_TRUE(same_bits(out.data(), flat_out.data(), 60));
}

// The sum that the transform stands for, evaluated directly for (2, 3, 4).
TEST(NdTransform, TwoByThreeByFourIsTheThreeDimensionalSum) {
    const Dims dims = {2, 3, 4};
    const auto input = random_samples(24, 11);
    for (int flag : {0, 1}) {
        NdPlanPtr plan = make_plan(dims, flag);
        std::vector<C> out(24);
        vorn_fftnd(plan.get(), input.data(), out.data());
        // Flag 0 uses the negative exponent and any other value the positive one.
        const double sign = flag ? 1.0 : -1.0;
        for (int k0 = 0; k0 < 2; ++k0)
            for (int k1 = 0; k1 < 3; ++k1)
                for (int k2 = 0; k2 < 4; ++k2) {
                    double re = 0, im = 0;
                    for (int a0 = 0; a0 < 2; ++a0)
                        for (int a1 = 0; a1 < 3; ++a1)
                            for (int a2 = 0; a2 < 4; ++a2) {
                                const double phase = sign * 2 * kPi *
                                    (k0 * a0 / 2.0 + k1 * a1 / 3.0 + k2 * a2 / 4.0);
                                // Points are stored with the last index running fastest: (1, 2, 3)
                                // is at (1 * 3 + 2) * 4 + 3 = 23, the last of the 24.
                                const C x = input[(a0 * 3 + a1) * 4 + a2];
                                // Adds x times cos(phase) + i sin(phase), written out in real and
                                // imaginary parts.
                                re += x.re * std::cos(phase) - x.im * std::sin(phase);
                                im += x.re * std::sin(phase) + x.im * std::cos(phase);
                            }
                    const C got = out[(k0 * 3 + k1) * 4 + k2];
                    // The direct sum rounds in a different order from the passes, so only
                    // closeness can be asked for, not equal bits.
                    EXPECT_NEAR(got.re, re, 1e-13);
                    EXPECT_NEAR(got.im, im, 1e-13);
                }
    }
}

// Neither direction divides by the point count P, so a round trip over (3, 4) returns 12 times the
// input.
TEST(NdTransform, ForwardThenInverseReturnsPTimesTheInput) {
    for (const Dims &dims : {Dims{3, 4}, Dims{2, 3, 6}, Dims{8, 8, 8}, Dims{5, 7, 2, 3}}) {
        const int points = reference::product(dims);
        NdPlanPtr forward = make_plan(dims, 0), inverse = make_plan(dims, 1);
        const auto input = random_samples(points, 5);
        std::vector<C> spectrum(points), back(points);
        vorn_fftnd(forward.get(), input.data(), spectrum.data());
        vorn_fftnd(inverse.get(), spectrum.data(), back.data());
        for (int i = 0; i < points; ++i) {
            // The tolerance is scaled by the point count because the values themselves have grown
            // by that factor.
            EXPECT_NEAR(back[i].re, points * input[i].re, 1e-12 * points) << describe(dims);
            EXPECT_NEAR(back[i].im, points * input[i].im, 1e-12 * points) << describe(dims);
        }
    }
}

// Each call has exactly one null argument. In the first two, data is the output, so a write would
// show against the copy.
TEST(NdTransform, NullArgumentsDoNothing) {
    NdPlanPtr plan = make_plan({2, 3}, 0);
    std::vector<C> data = random_samples(6, 1), copy = data;
    vorn_fftnd(nullptr, data.data(), data.data());
    vorn_fftnd(plan.get(), nullptr, data.data());
    vorn_fftnd(plan.get(), data.data(), nullptr);
    EXPECT_TRUE(same_bits(data.data(), copy.data(), 6));
}

// With a correct layout the self-check never prints; build plans of many shapes, in the
// library's blocks and in caller buffers, and demand silence on standard error.
TEST(NdPlan, TheLayoutSelfCheckStaysSilent) {
    std::vector<Dims> sets = kDimensionSets;
    // Adds 4 shapes for each of 9 * 4 pairs, 144 in all. The odd b keeps lengths of 1 and odd
    // array counts well represented, and the repeated {a} entries do no harm.
    for (int a = 1; a <= 9; ++a)
        for (int b = 1; b <= 7; b += 2) {
            sets.push_back({a});
            sets.push_back({a, b});
            sets.push_back({b, a, 3});
            sets.push_back({a, 1, b, 2, 5});
        }
    ::testing::internal::CaptureStderr();
    for (const Dims &dims : sets) {
        for (int flag : {0, 1}) {
            NdPlanPtr plan = make_plan(dims, flag);
            EXPECT_NE(plan, nullptr);
            // The buffer has exactly the needed size, with no spare elements. The plan built in it
            // belongs to this vector and must not be freed.
            std::vector<double> storage(nd_need(dims) / 8);
            uint32_t count = nd_need(dims);
            EXPECT_NE(vorn_fftnd_alloc(dims.data(), static_cast<int32_t>(dims.size()), flag,
                                       storage.data(), &count),
                      nullptr);
        }
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
