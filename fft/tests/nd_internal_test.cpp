// Multi-dimensional plans against the test copy of the library: the exact self-check message,
// and plans and transforms when memory cannot be had.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory.h"
#include "nd_layout.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

class NdMemory : public ::testing::Test {
protected:
    void SetUp() override {
        vornfft::fail_allocations_after(-1);
        vornfft::reset_allocation_count();
    }
    void TearDown() override { vornfft::fail_allocations_after(-1); }
};

TEST(NdSelfCheck, TheMessageIsExactlyTheSystemsText) {
    ::testing::internal::CaptureStderr();
    vornfft::report_layout_miscalculation();
    const std::string hashes(80, '#');
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              hashes + "\nInternal error! Memory allocation miscalculation\n" + hashes + "\n");
}

// Refused dimensions build nothing: not even an allocation is attempted.
TEST_F(NdMemory, RefusedDimensionsAskForNoMemory) {
    const int32_t bad_outer[] = {0, 4};
    const int32_t odd_last[] = {4, 5};
    const int32_t huge[] = {65536, 65536};
    EXPECT_EQ(vorn_fftnd_alloc(bad_outer, 2, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftnd_alloc(huge, 2, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftnd_alloc(nullptr, 1, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftnd_alloc(bad_outer, -1, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftndr_alloc(bad_outer, 2, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftndr_alloc(odd_last, 2, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftndr_alloc(odd_last, 0, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vornfft::allocation_attempts(), 0);
}

// One block per plan, sub-plans included: the only allocation, and when it fails, null.
TEST_F(NdMemory, APlanIsOneAllocation) {
    const int32_t dims[] = {3, 5, 8};
    free(vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr));
    free(vorn_fftndr_alloc(dims, 3, 0, nullptr, nullptr));
    EXPECT_EQ(vornfft::allocation_attempts(), 2);
    vornfft::fail_allocations_after(0);
    EXPECT_EQ(vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftndr_alloc(dims, 3, 0, nullptr, nullptr), nullptr);
}

// Transforms whose lengths need no heap scratch allocate nothing, in place included.
TEST_F(NdMemory, TransformsWithSmallRadicesAllocateNothing) {
    const int32_t dims[] = {3, 7, 10};
    auto *plan = vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr);
    auto *real_plan = vorn_fftndr_alloc(dims, 3, 0, nullptr, nullptr);
    auto data = random_samples(210, 1);
    const auto time = random_reals(210, 2);
    std::vector<C> freq(3 * 7 * 6);
    vornfft::reset_allocation_count();
    vornfft::fail_allocations_after(0);
    vorn_fftnd(plan, data.data(), data.data());
    vorn_fftndr(real_plan, time.data(), freq.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 0);
    free(plan);
    free(real_plan);
}

// A pass whose one-dimensional transform cannot get its scratch ends the transform at once
// instead of running the remaining columns and passes on a partial result.
TEST_F(NdMemory, APassWithoutMemoryEndsTheTransform) {
    const int32_t dims[] = {37, 4, 6};  // length 37 needs heap scratch, once per column
    auto *plan = vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr);
    const auto input = random_samples(37 * 24, 3);
    std::vector<C> out(37 * 24), expected(37 * 24);
    vornfft::reset_allocation_count();
    vorn_fftnd(plan, input.data(), expected.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 24);

    vornfft::reset_allocation_count();
    vornfft::fail_allocations_after(5);
    vorn_fftnd(plan, input.data(), out.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 6);

    vornfft::fail_allocations_after(-1);
    vorn_fftnd(plan, input.data(), out.data());
    EXPECT_TRUE(same_bits(out.data(), expected.data(), out.size()));
    free(plan);
}

}  // namespace
