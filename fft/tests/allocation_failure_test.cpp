// Failure injection: plans and transforms when memory cannot be had. Built against the test
// copy of the library whose allocations can be made to fail on demand.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "memory.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override {
        vornfft::fail_allocations_after(-1);
        vornfft::reset_allocation_count();
    }
    void TearDown() override { vornfft::fail_allocations_after(-1); }
    // Lets `successes` more allocations succeed, then fails the rest.
    static void fail_after(long successes) { vornfft::fail_allocations_after(successes); }
    static void allow_all() { vornfft::fail_allocations_after(-1); }
};

TEST_F(AllocationFailure, PlansReturnNullWhenTheirBlockCannotBeHad) {
    fail_after(0);
    EXPECT_EQ(vorn_fft_alloc(64, 0, nullptr, nullptr), nullptr);
    EXPECT_EQ(vorn_fftr_alloc(64, 0, nullptr, nullptr), nullptr);
    // A caller's buffer needs no allocation.
    std::vector<double> storage(2000);
    uint32_t count = static_cast<uint32_t>(storage.size() * sizeof(double));
    EXPECT_NE(vorn_fft_alloc(64, 0, storage.data(), &count), nullptr);
    count = static_cast<uint32_t>(storage.size() * sizeof(double));
    EXPECT_NE(vorn_fftr_alloc(64, 0, storage.data(), &count), nullptr);
}

// Out of place, lengths served by the dedicated kernels and small general radices need no
// memory, so they cannot fail and do not even ask for any, on any path: large transforms
// included, whose inner stages read copies of their twiddles kept in the output, and outermost
// general stages whose row copy of the twiddles lies in the executor's spare stack room.
TEST_F(AllocationFailure, OutOfPlaceTransformsWithSmallRadicesNeedNoMemory) {
    const int lengths[] = {1, 7, 60, 1024, 2 * 3 * 5 * 7 * 11 * 13, 31 * 4, 48000, 1 << 16,
                           3 << 16, 1 << 18, 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3,
                           17 * 19, 23 * 29, 29 * 31};
    using vornfft::kernel_path;
    for (kernel_path path : {kernel_path::plain, kernel_path::sse2, kernel_path::avx2,
                             kernel_path::avx512, kernel_path::neon}) {
        if (!vornfft::kernel_path_available(path)) continue;
        vornfft::force_kernel_path(path);
        for (int length : lengths) {
            SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + ", length " +
                         std::to_string(length));
            PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
            const auto input = random_samples(length, 1);
            std::vector<C> expected(length), out(length);
            vorn_fft(plan.get(), input.data(), expected.data());
            fail_after(0);
            vornfft::reset_allocation_count();
            vorn_fft(plan.get(), input.data(), out.data());
            EXPECT_EQ(vornfft::allocation_attempts(), 0);
            EXPECT_TRUE(same_bits(out.data(), expected.data(), length));
            allow_all();
        }
    }
    vornfft::clear_forced_kernel_path();
}

struct FailureCase {
    int length;
    bool in_place;
    long allocations;  // how many the transform makes before it writes, when all succeed
    bool row_copy;     // whether the outermost stage then asks for its row copy on split paths
};

// Whether the path runs an outermost general stage from a row copy of the twiddles
// (general_positions_generator_rows.inc).
bool takes_row_copy(vornfft::kernel_path path) {
    using vornfft::kernel_path;
    return path == kernel_path::sse2 || path == kernel_path::avx2 || path == kernel_path::neon;
}

// Every way a transform's memory can fail before it writes leaves the output exactly as it was;
// once memory is available again the same call gives the full result. The outermost stage's row
// copy, asked for afterwards, is optional: without it the transform still gives the plain
// path's bytes. On every path the processor has.
TEST_F(AllocationFailure, TransformsAreAllOrNothing) {
    const FailureCase cases[] = {
        {16, true, 1, false},        // in-place buffer
        {37, false, 1, false},       // scratch for radix 37
        {2 * 37 * 4, false, 1, false},
        {37, true, 2, false},        // scratch, then in-place buffer
        {41 * 43, true, 2, true},    // ... then the row copy of the radix-41 stage
        {41 * 43, false, 1, true},
        {97 * 101, false, 1, true},
        {37 * 37, false, 1, false},  // radix and positions not coprime: no row copy
        {7, true, 1, false},         // radix 7 uses stack scratch: only the in-place buffer
    };
    using vornfft::kernel_path;
    for (const FailureCase &c : cases) {
        PlanPtr plan(vorn_fft_alloc(c.length, 1, nullptr, nullptr));
        ASSERT_NE(plan, nullptr);
        const auto input = random_samples(c.length, 9);
        std::vector<C> expected(c.length);
        vornfft::force_kernel_path(kernel_path::plain);
        vorn_fft(plan.get(), input.data(), expected.data());
        for (kernel_path path : {kernel_path::plain, kernel_path::sse2, kernel_path::avx2,
                                 kernel_path::avx512, kernel_path::neon}) {
            if (!vornfft::kernel_path_available(path)) continue;
            vornfft::force_kernel_path(path);
            SCOPED_TRACE("path " + std::to_string(static_cast<int>(path)) + ", length " +
                         std::to_string(c.length) + (c.in_place ? " in place" : ""));
            const long optional = c.row_copy && takes_row_copy(path) ? 1 : 0;

            vornfft::reset_allocation_count();
            std::vector<C> out = c.in_place ? input : std::vector<C>(c.length, C{42.0, -42.0});
            const std::vector<C> before = out;
            const C *in = c.in_place ? out.data() : input.data();
            vorn_fft(plan.get(), in, out.data());
            EXPECT_EQ(vornfft::allocation_attempts(), c.allocations + optional);
            EXPECT_TRUE(same_bits(out.data(), expected.data(), c.length));

            for (long successes = 0; successes < c.allocations + optional; ++successes) {
                out = before;
                fail_after(successes);
                vorn_fft(plan.get(), c.in_place ? out.data() : input.data(), out.data());
                allow_all();
                const bool refused = successes < c.allocations;
                EXPECT_TRUE(same_bits(out.data(), (refused ? before : expected).data(), c.length))
                    << "failing after " << successes;
            }
            out = before;
            vorn_fft(plan.get(), c.in_place ? out.data() : input.data(), out.data());
            EXPECT_TRUE(same_bits(out.data(), expected.data(), c.length));
        }
    }
    vornfft::clear_forced_kernel_path();
}

TEST_F(AllocationFailure, RealTransformsAreAllOrNothing) {
    const int n = 2 * 37;  // half length 37 needs heap scratch
    RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
    RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
    const auto time = random_reals(n, 4);
    std::vector<C> freq(38, C{3.0, 3.0});
    fail_after(0);
    vorn_fftr(forward.get(), time.data(), freq.data());
    allow_all();
    for (const C &c : freq) ASSERT_TRUE(c.re == 3.0 && c.im == 3.0);

    vorn_fftr(forward.get(), time.data(), freq.data());
    std::vector<double> back(n, 8.0);
    fail_after(0);
    vorn_fftri(inverse.get(), freq.data(), back.data());
    allow_all();
    for (double x : back) ASSERT_EQ(x, 8.0);
    vorn_fftri(inverse.get(), freq.data(), back.data());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(back[i], n * time[i], 1e-12 * n);
}

}  // namespace
