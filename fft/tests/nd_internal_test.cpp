// Multi-dimensional plans against the test copy of the library: the exact self-check message,
// and plans and transforms when memory cannot be had.
#include <gtest/gtest.h>

#include <cstring>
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

// The general kernel's heap scratch is obtained once per transform, before anything is written,
// and serves every column of every pass (and every row of a real transform): one allocation,
// sized for the largest radix of all dimensions. When it fails, that single attempt is all the
// call makes and the output stays as it was.
TEST_F(NdMemory, OneScratchAllocationServesTheWholeTransform) {
    const int32_t dims[] = {37, 4, 41};  // radices 37 and 41 both need heap scratch
    auto *plan = vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr);
    const int32_t real_dims[] = {37, 2 * 41};
    auto *forward = vorn_fftndr_alloc(real_dims, 2, 0, nullptr, nullptr);
    auto *inverse = vorn_fftndr_alloc(real_dims, 2, 1, nullptr, nullptr);
    const auto input = random_samples(37 * 4 * 41, 3);
    const auto time = random_reals(37 * 82, 4);
    std::vector<C> out(input.size()), expected(input.size());
    std::vector<C> freq(37 * 42), spectrum(37 * 42);
    std::vector<double> back(time.size()), expected_back(time.size());

    vornfft::reset_allocation_count();
    vorn_fftnd(plan, input.data(), expected.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 1);
    vornfft::reset_allocation_count();
    vorn_fftndr(forward, time.data(), spectrum.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 1);
    vornfft::reset_allocation_count();
    vorn_fftndri(inverse, spectrum.data(), expected_back.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 1);

    const std::vector<C> untouched(out.size(), C{9.0, -9.0});
    out = untouched;
    freq.assign(freq.size(), C{9.0, -9.0});
    back.assign(back.size(), 9.0);
    vornfft::reset_allocation_count();
    vornfft::fail_allocations_after(0);
    vorn_fftnd(plan, input.data(), out.data());
    vorn_fftndr(forward, time.data(), freq.data());
    vorn_fftndri(inverse, spectrum.data(), back.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 3);
    EXPECT_TRUE(same_bits(out.data(), untouched.data(), out.size()));
    EXPECT_TRUE(same_bits(freq.data(), untouched.data(), freq.size()));
    for (double x : back) ASSERT_EQ(x, 9.0);

    vornfft::fail_allocations_after(-1);
    vorn_fftnd(plan, input.data(), out.data());
    vorn_fftndr(forward, time.data(), freq.data());
    vorn_fftndri(inverse, spectrum.data(), back.data());
    EXPECT_TRUE(same_bits(out.data(), expected.data(), out.size()));
    EXPECT_TRUE(same_bits(freq.data(), spectrum.data(), freq.size()));
    EXPECT_EQ(std::memcmp(back.data(), expected_back.data(), back.size() * sizeof(double)), 0);
    free(plan);
    free(forward);
    free(inverse);
}

}  // namespace
