// Multi-dimensional real transforms: plan layout and sizing, refused dimensions, a zeroed fresh
// plan, and results bit-identical to the stated row and column steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "nd_reference.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
using reference::Dims;
using NdRealPlanPtr = std::unique_ptr<vorn_fftndr_plan, FreeDeleter>;

// Rounds up to a multiple of 8: 20 becomes 24, and 24 stays 24.
constexpr uint32_t round8(uint64_t x) { return static_cast<uint32_t>((x + 7) / 8 * 8); }
// Two 32-bit fields and three pointers, rounded up to a multiple of 8 bytes.
constexpr uint32_t kHeader = round8(8 + 3 * sizeof(void *));
// The row plan starts with a smaller header of three pointers, 24 bytes when pointers take 8.
constexpr uint32_t kRealHeader = round8(3 * sizeof(void *));

// The size of the complex plan over the outer dimensions. When there are none the product is 1, so
// this is the header plus 16 bytes of scratch.
uint32_t complex_need(const Dims &dims) {
    uint32_t plans = 0;
    for (int d : dims) plans += 264 + 16 * d;
    return kHeader + round8(dims.size() * (sizeof(void *) + 4)) + 16 * reference::product(dims) +
           plans;
}
// A row of R reals is handled through a complex plan of half the length, m = R / 2, followed by 3
// * m / 2 complex values. The division comes last and rounds down: m = 5 gives 7 values. For R = 8
// and 8-byte pointers the total is 24 + 264 + 64 + 96 = 448.
uint32_t row_need(int R) {
    const uint32_t m = R / 2;
    return kRealHeader + 264 + 16 * m + 16 * (3 * m / 2);
}
// Counted in doubles: O rows of R + 2, which is R / 2 + 1 complex bins each, plus one line as long
// as the larger of a column of O complex values and a row. (2, 8) gives 8 * (20 + 10) = 240 bytes
// and (5, 2) gives 8 * (20 + 10) as well, each from the other side of the maximum.
uint32_t scratch_bytes(int R, int O) { return 8 * ((R + 2) * O + std::max(2 * O, R + 2)); }

// Splits a dimension set, which must not be empty, into its outer lengths and the last one. (2, 3,
// 6) gives outer (2, 3), R = 6, O = 6 rows and B = 4 bins per row.
struct Shape {
    Dims dims, outer;
    int R, O, B;
    // Members are initialised in the order of their declaration, so outer has to stay declared
    // before O, which is computed from it.
    explicit Shape(Dims d)
        : dims(d), outer(d.begin(), d.end() - 1), R(d.back()), O(reference::product(outer)),
          B(d.back() / 2 + 1) {}
    // The terms stand in the order of the block: header, row plan, outer plan, scratch.
    uint32_t need() const { return kHeader + row_need(R) + complex_need(outer) + scratch_bytes(R, O); }
    std::string text() const {
        std::string s = "(";
        for (size_t i = 0; i < dims.size(); ++i) s += (i ? ", " : "") + std::to_string(dims[i]);
        return s + ")";
    }
};

NdRealPlanPtr make_plan(const Dims &dims, int flag) {
    return NdRealPlanPtr(vorn_fftndr_alloc(dims.data(), static_cast<int32_t>(dims.size()), flag,
                                           nullptr, nullptr));
}

// Both sides of the maximum in the scratch layout ((2, 8): B > O; (5, 2): O > B), one to four
// dimensions, lengths of 1, odd half lengths (R = 10, 26), a general radix in both the rows and
// the outer dimensions, and one with heap scratch in the rows (R = 74, half length 37). The
// copies between rows and bin columns go by tiles of 8 x 8: (24, 18) and (4, 9, 34) have whole
// and partial tiles on both sides. With one outer dimension the bin columns are transformed where
// they lie, except when B is a multiple of 256 (R = 510), which goes through the tiled copies.
const std::vector<Dims> kDimensionSets = {
    {2},    {8},       {3, 4},    {2, 8},    {5, 2},    {1, 6},      {7, 10},
    {13, 26}, {6, 74}, {2, 3, 4}, {2, 3, 6}, {3, 1, 4}, {1, 1, 2},   {2, 5, 3, 4},
    {24, 18}, {4, 9, 34}, {3, 510},
};

// Checks that the row plan, the outer plan and the scratch lie one after the other in a single
// block, at offsets computed here and not taken from the library.
TEST(NdRealPlan, LayoutInACallersBuffer) {
    for (const Dims &dims : kDimensionSets) {
        const Shape s(dims);
        const int32_t n = static_cast<int32_t>(dims.size());
        uint32_t count = 0;
        EXPECT_EQ(vorn_fftndr_alloc(dims.data(), n, 0, nullptr, &count), nullptr);
        ASSERT_EQ(count, s.need()) << s.text();

        std::vector<double> storage(s.need() / 8 + 1);
        // One byte too few must be refused, and the call then reports the full need in count,
        // which the next call uses.
        count = s.need() - 1;
        EXPECT_EQ(vorn_fftndr_alloc(dims.data(), n, 0, storage.data(), &count), nullptr);
        EXPECT_EQ(count, s.need());
        // The flag 3 is neither 0 nor 1, so finding it in the half-length plan and in each outer
        // sub-plan shows it is passed down unchanged.
        vorn_fftndr_plan *plan = vorn_fftndr_alloc(dims.data(), n, 3, storage.data(), &count);
        ASSERT_EQ(static_cast<void *>(plan), storage.data()) << s.text();
        EXPECT_EQ(count, s.need());
        EXPECT_EQ(plan->real_len, s.R);
        EXPECT_EQ(plan->outer_count, s.O);
        auto *base = reinterpret_cast<unsigned char *>(storage.data());
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->row_plan), base + kHeader);
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->outer_plan),
                  base + kHeader + row_need(s.R));
        EXPECT_EQ(reinterpret_cast<unsigned char *>(plan->scratch),
                  base + kHeader + row_need(s.R) + complex_need(s.outer));
        EXPECT_EQ(plan->row_plan->half_plan->length, s.R / 2);
        EXPECT_EQ(plan->row_plan->half_plan->inverse_flag, 3);
        // For a single dimension the outer plan has zero dimensions but still one point, so O is 1
        // and the loop below does nothing.
        EXPECT_EQ(plan->outer_plan->dim_count, n - 1);
        EXPECT_EQ(plan->outer_plan->point_count, s.O);
        for (int32_t i = 0; i < n - 1; ++i) {
            EXPECT_EQ(plan->outer_plan->dim_lengths[i], dims[i]);
            EXPECT_EQ(plan->outer_plan->dim_plans[i]->inverse_flag, 3);
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(plan->scratch) % 8, 0u);
    }
}

// Every scratch area of a fresh plan (its own, the row plan's, the outer plan's) is zero, in a
// caller's buffer full of other bytes as well as in a block of the library's.
TEST(NdRealPlan, AFreshPlanHasAZeroScratch) {
    auto all_zero = [](const void *p, size_t bytes) {
        const auto *b = static_cast<const unsigned char *>(p);
        return std::all_of(b, b + bytes, [](unsigned char x) { return x == 0; });
    };
    for (const Dims &dims : kDimensionSets) {
        const Shape s(dims);
        // The non-zero fill makes scratch that the library failed to clear visible. The 8 extra
        // bytes leave room for moving the start up to an aligned address.
        std::vector<unsigned char> storage(s.need() + 8, 0xA5);
        // An address that is 3 past a multiple of 8 moves up by 5. The outer remainder turns a
        // step of 8 into 0 when the address is aligned already.
        void *aligned = storage.data() + (8 - reinterpret_cast<uintptr_t>(storage.data()) % 8) % 8;
        uint32_t count = s.need();
        vorn_fftndr_plan *in_buffer = vorn_fftndr_alloc(
            dims.data(), static_cast<int32_t>(dims.size()), 1, aligned, &count);
        NdRealPlanPtr own = make_plan(dims, 1);
        // Only the second plan is owned by a pointer; the first lives inside storage and goes away
        // with it.
        for (vorn_fftndr_plan *plan : {in_buffer, own.get()}) {
            ASSERT_NE(plan, nullptr) << s.text();
            EXPECT_TRUE(all_zero(plan->scratch, scratch_bytes(s.R, s.O))) << s.text();
            // The row scratch holds one complex value of 16 bytes for each point of the
            // half-length transform.
            EXPECT_TRUE(all_zero(plan->row_plan->scratch, 16 * (s.R / 2))) << s.text();
            EXPECT_TRUE(all_zero(plan->outer_plan->scratch, 16 * s.O)) << s.text();
        }
    }
}

// One refused request; null_lengths passes a null pointer explicitly, whatever dims.data() would
// return.
struct Refused {
    const char *why;
    std::vector<int32_t> dims;
    int32_t count;  // the dimension count passed, which may disagree with dims.size()
    bool null_lengths;
};

// Unlike the complex plan, a count of 0 is refused, since there is no last length to halve. The
// length 214748352 needs more than 2^32 bytes for its row plan alone, the outer lengths 65536 and
// 32768 make 2^31 rows, and the scratch for (2^20, 2^10) is 8 * 1026 * 2^20 bytes, over 2^33.
TEST(NdRealPlan, UnsupportedDimensionsBuildNothingAndLeaveTheCount) {
    const Refused cases[] = {
        {"no dimensions", {4}, 0, false},
        {"negative count", {4}, -3, false},
        {"null lengths", {}, 2, true},
        {"odd last length", {4, 7}, 2, false},
        {"last length 1", {4, 1}, 2, false},
        {"last length 0", {0}, 1, false},
        {"negative last length", {-4}, 1, false},
        {"zero outer length", {0, 4}, 2, false},
        {"negative outer length", {3, -2, 4}, 3, false},
        {"last length too large for a real plan", {214748352}, 1, false},
        {"outer point count over INT32_MAX", {65536, 32768, 2}, 3, false},
        {"need over 32 bits", {1 << 20, 1 << 10}, 2, false},
    };
    for (const Refused &c : cases) {
        const int32_t *lengths = c.null_lengths ? nullptr : c.dims.data();
        uint32_t count = 0xDEADBEEFu;
        EXPECT_EQ(vorn_fftndr_alloc(lengths, c.count, 0, nullptr, &count), nullptr) << c.why;
        EXPECT_EQ(count, 0xDEADBEEFu) << c.why;
        EXPECT_EQ(vorn_fftndr_alloc(lengths, c.count, 0, nullptr, nullptr), nullptr) << c.why;
    }
}

TEST(NdRealTransform, MatchesTheStatedStepsBitForBit) {
    for (const Dims &dims : kDimensionSets) {
        const Shape s(dims);
        const size_t reals = static_cast<size_t>(s.O) * s.R, bins = static_cast<size_t>(s.O) * s.B;
        // The direction is fixed when a plan is built, so each test of both directions needs two
        // plans.
        NdRealPlanPtr forward = make_plan(dims, 0), inverse = make_plan(dims, 1);
        ASSERT_NE(forward, nullptr) << s.text();
        ASSERT_NE(inverse, nullptr) << s.text();

        const auto time = random_reals(reals, s.R + s.O);
        const auto expected = reference::nd_real_forward(time.data(), dims);
        std::vector<C> freq(bins);
        for (int run = 0; run < 2; ++run) {  // the second run starts with a used scratch
            vorn_fftndr(forward.get(), time.data(), freq.data());
            EXPECT_TRUE(same_bits(freq.data(), expected.data(), bins)) << "forward " << s.text();
        }

        // These bins are generated on their own and are not a forward result, so they need not
        // have the symmetry of a real signal's spectrum. The inverse must still match the
        // reference on them.
        const auto spectrum = random_samples(bins, s.R * s.O);
        const auto expected_time = reference::nd_real_inverse(spectrum.data(), dims);
        std::vector<double> back(reals);
        for (int run = 0; run < 2; ++run) {
            vorn_fftndri(inverse.get(), spectrum.data(), back.data());
            // Comparing bytes tells -0.0 from 0.0, which comparing the values would not.
            EXPECT_EQ(std::memcmp(back.data(), expected_time.data(), reals * sizeof(double)), 0)
                << "inverse " << s.text();
        }
    }
}

// The real and the complex arrays may be one block of memory, sized for the complex side.
TEST(NdRealTransform, RealAndComplexArraysMayShareMemory) {
    for (const Dims &dims : kDimensionSets) {
        const Shape s(dims);
        // The complex side is the larger one: (3, 4) has 12 reals but 9 bins, which take 18
        // doubles. The shared block is therefore sized by bins.
        const size_t reals = static_cast<size_t>(s.O) * s.R, bins = static_cast<size_t>(s.O) * s.B;
        NdRealPlanPtr forward = make_plan(dims, 0), inverse = make_plan(dims, 1);
        const auto time = random_reals(reals, 17);
        std::vector<C> expected(bins);
        vorn_fftndr(forward.get(), time.data(), expected.data());
        std::vector<C> shared(bins);
        // The rows are packed without padding at the start of the block, so row i of the input
        // does not line up with row i of the output, and writing bins early could destroy reals
        // not yet read.
        std::memcpy(shared.data(), time.data(), reals * sizeof(double));
        vorn_fftndr(forward.get(), reinterpret_cast<double *>(shared.data()), shared.data());
        EXPECT_TRUE(same_bits(shared.data(), expected.data(), bins)) << "forward " << s.text();

        const auto spectrum = random_samples(bins, 19);
        std::vector<double> expected_time(reals);
        vorn_fftndri(inverse.get(), spectrum.data(), expected_time.data());
        // The inverse overwrites its own input here, so it works on a copy and the result with
        // separate arrays is computed first.
        std::vector<C> shared_back = spectrum;
        vorn_fftndri(inverse.get(), shared_back.data(), reinterpret_cast<double *>(shared_back.data()));
        EXPECT_EQ(std::memcmp(shared_back.data(), expected_time.data(), reals * sizeof(double)), 0)
            << "inverse " << s.text();
    }
}

TEST(NdRealTransform, OneDimensionIsTheRealInputTransform) {
    // The lengths are all even, as the last dimension must be.
    for (int R : {2, 4, 30, 74, 1000}) {
        const int32_t dims[] = {R};
        NdRealPlanPtr forward(vorn_fftndr_alloc(dims, 1, 0, nullptr, nullptr));
        NdRealPlanPtr inverse(vorn_fftndr_alloc(dims, 1, 1, nullptr, nullptr));
        RealPlanPtr row_forward(vorn_fftr_alloc(R, 0, nullptr, nullptr));
        RealPlanPtr row_inverse(vorn_fftr_alloc(R, 1, nullptr, nullptr));
        const auto time = random_reals(R, R);
        std::vector<C> expected(R / 2 + 1), freq(R / 2 + 1);
        vorn_fftr(row_forward.get(), time.data(), expected.data());
        vorn_fftndr(forward.get(), time.data(), freq.data());
        EXPECT_TRUE(same_bits(freq.data(), expected.data(), R / 2 + 1)) << R;

        std::vector<double> expected_time(R), back(R);
        // Both inverses read the same freq array, so a difference in their results can only come
        // from the inverse step.
        vorn_fftri(row_inverse.get(), freq.data(), expected_time.data());
        vorn_fftndri(inverse.get(), freq.data(), back.data());
        EXPECT_EQ(std::memcmp(back.data(), expected_time.data(), R * sizeof(double)), 0) << R;
    }
}

// No scaling takes place in either direction, so the round trip multiplies by the number of reals:
// 12 for (3, 4). The tolerance grows by the same factor.
TEST(NdRealTransform, ForwardThenInverseReturnsOTimesRTimesTheInput) {
    for (const Dims &dims : {Dims{3, 4}, Dims{2, 3, 6}, Dims{16, 16}, Dims{5, 3, 10}}) {
        const Shape s(dims);
        const size_t reals = static_cast<size_t>(s.O) * s.R;
        NdRealPlanPtr forward = make_plan(dims, 0), inverse = make_plan(dims, 1);
        const auto time = random_reals(reals, 23);
        std::vector<C> freq(static_cast<size_t>(s.O) * s.B);
        std::vector<double> back(reals);
        vorn_fftndr(forward.get(), time.data(), freq.data());
        vorn_fftndri(inverse.get(), freq.data(), back.data());
        const double scale = static_cast<double>(reals);
        for (size_t i = 0; i < reals; ++i) EXPECT_NEAR(back[i], scale * time[i], 1e-12 * scale);
    }
}

// A plan of the other direction, or a null argument, writes nothing.
TEST(NdRealTransform, AWrongDirectionWritesNothing) {
    const Dims dims = {3, 4};
    NdRealPlanPtr forward = make_plan(dims, 0), inverse = make_plan(dims, 1);
    const auto time = random_reals(12, 1);
    const auto freq = random_samples(9, 2);
    // The output starts as a copy of known values, so a single write by a refused call would show.
    // (3, 4) has 12 reals and 3 * 3 = 9 bins.
    std::vector<C> freq_out = freq;
    vorn_fftndr(inverse.get(), time.data(), freq_out.data());
    EXPECT_TRUE(same_bits(freq_out.data(), freq.data(), 9));
    std::vector<double> time_out = time;
    vorn_fftndri(forward.get(), freq.data(), time_out.data());
    EXPECT_EQ(time_out, time);
    vorn_fftndr(nullptr, time.data(), freq_out.data());
    vorn_fftndr(forward.get(), nullptr, freq_out.data());
    vorn_fftndri(inverse.get(), freq.data(), nullptr);
    // Covers the null plan and the null input above; the call with a null output has no buffer to
    // compare.
    EXPECT_TRUE(same_bits(freq_out.data(), freq.data(), 9));
}

}  // namespace
