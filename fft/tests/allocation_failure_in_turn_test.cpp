// Failure injection, exhaustively: every allocation a call makes (plan blocks, cache entries,
// in-place buffers, scratch of the general kernel) is made to fail in turn. After each failure
// the call has refused cleanly, its output is as the library promises (untouched, for the calls
// that are all or nothing), no memory is left behind, and the same call with memory gives the
// full result again. Built against the test copy of the library with the allocation hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#  include <malloc.h>
#endif

#include "kernel_paths.h"
#include "memory.h"
#include "plan_cache.h"
#include "test_support.h"
#include "vornfft.h"

#if defined(__SANITIZE_ADDRESS__)
#  define VQ_TEST_ASAN 1
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer)
#    define VQ_TEST_ASAN 1
#  endif
#endif
#if defined(VQ_TEST_ASAN)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

using C = vorn_fft_complex;

// Bytes the process holds on the heap right now (0 where the platform cannot tell).
size_t live_heap_bytes() {
#if defined(VQ_TEST_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

// One call under test. reset() puts the inputs and outputs back before every run; run() is the
// call; after_failure(i) checks the state after a run whose allocation number i (from 0) and all
// later ones failed; after_success() checks the state after a run with memory; settle() gives
// back what the library keeps on purpose (the plan cache) before the heap is measured.
struct call_under_test {
    std::string name;
    std::function<void()> reset;
    std::function<void()> run;
    std::function<void(long)> after_failure;
    std::function<void()> after_success;
    std::function<void()> settle = [] {};
};

void fail_each_allocation_in_turn(const call_under_test &c) {
    SCOPED_TRACE(c.name);
    vornfft::fail_allocations_after(-1);
    c.reset();
    vornfft::reset_allocation_count();
    c.run();
    const long allocations = vornfft::allocation_attempts();
    c.after_success();
    EXPECT_GT(allocations, 0) << "the call allocates nothing: nothing to fail";

    for (long i = 0; i < allocations; ++i) {
        c.reset();
        c.settle();
        const size_t before = live_heap_bytes();
        vornfft::fail_allocations_after(i);
        c.run();
        vornfft::fail_allocations_after(-1);
        c.after_failure(i);
        c.settle();
        EXPECT_EQ(live_heap_bytes(), before) << "memory left behind after failing allocation " << i;
    }
    c.reset();
    c.run();
    c.after_success();
    c.settle();
}

class AllocationFailureInTurn : public ::testing::Test {
protected:
    void SetUp() override {
        vfc_cleanup();
        vornfft::fail_allocations_after(-1);
    }
    void TearDown() override {
        vornfft::fail_allocations_after(-1);
        vfc_cleanup();
    }
};

// Every constructor obtains its plan with one allocation; when it fails, the result is null.
TEST_F(AllocationFailureInTurn, PlanConstructors) {
    const int32_t dims[] = {5, 37, 6};
    void *plan = nullptr;
    const std::function<void *()> constructors[] = {
        [] { return static_cast<void *>(vorn_fft_alloc(1000, 0, nullptr, nullptr)); },
        [] { return static_cast<void *>(vorn_fftr_alloc(74, 1, nullptr, nullptr)); },
        [&] { return static_cast<void *>(vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr)); },
        [&] { return static_cast<void *>(vorn_fftndr_alloc(dims, 3, 1, nullptr, nullptr)); },
    };
    int number = 0;
    for (const auto &construct : constructors) {
        fail_each_allocation_in_turn({
            "constructor " + std::to_string(number++),
            [&] { free(plan); plan = nullptr; },
            [&] { plan = construct(); },
            [&](long) { EXPECT_EQ(plan, nullptr); },
            [&] { EXPECT_NE(plan, nullptr); },
        });
    }
    free(plan);
}

// The cache: the entry, the general kernel's scratch (radix 37) and the in-place buffer. A
// failed entry leaves the cache as it was; a failure after it keeps the entry; either way the
// output is untouched.
TEST_F(AllocationFailureInTurn, PlanCacheInPlaceAndOutOfPlace) {
    const int length = 2 * 37;
    const auto input = random_samples(length, 11);
    const std::vector<C> sentinel(length, C{7.0, -7.0});
    for (const bool inverse : {false, true}) {
        for (const bool in_place : {false, true}) {
            PlanPtr plan(vorn_fft_alloc(length, inverse ? 1 : 0, nullptr, nullptr));
            std::vector<C> expected(length), out;
            vorn_fft(plan.get(), input.data(), expected.data());
            const std::vector<C> &before = in_place ? input : sentinel;
            fail_each_allocation_in_turn({
                std::string(inverse ? "vfc_ifft" : "vfc_fft") + (in_place ? " in place" : ""),
                [&] { out = before; },
                [&] {
                    (inverse ? vfc_ifft : vfc_fft)(length, in_place ? out.data() : input.data(),
                                                   out.data());
                },
                [&](long failed) {
                    EXPECT_TRUE(same_bits(out.data(), before.data(), length));
                    EXPECT_EQ(vornfft::vfc_list_head != nullptr, failed > 0)
                        << "the entry is kept exactly when it was obtained";
                },
                [&] { EXPECT_TRUE(same_bits(out.data(), expected.data(), length)); },
                [] { vfc_cleanup(); },
            });
        }
    }
}

// Real-input transforms: the half-length transform's scratch (radix 37) is their only
// allocation, and they are all or nothing.
TEST_F(AllocationFailureInTurn, RealTransforms) {
    const int n = 4 * 37;
    RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
    RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
    const auto time = random_reals(n, 12);
    std::vector<C> spectrum(n / 2 + 1), freq;
    vorn_fftr(forward.get(), time.data(), spectrum.data());
    const std::vector<C> freq_sentinel(n / 2 + 1, C{5.0, 5.0});
    fail_each_allocation_in_turn({
        "vorn_fftr",
        [&] { freq = freq_sentinel; },
        [&] { vorn_fftr(forward.get(), time.data(), freq.data()); },
        [&](long) { EXPECT_TRUE(same_bits(freq.data(), freq_sentinel.data(), freq.size())); },
        [&] { EXPECT_TRUE(same_bits(freq.data(), spectrum.data(), freq.size())); },
    });

    std::vector<double> back, expected(n);
    vorn_fftri(inverse.get(), spectrum.data(), expected.data());
    fail_each_allocation_in_turn({
        "vorn_fftri",
        [&] { back.assign(n, -3.0); },
        [&] { vorn_fftri(inverse.get(), spectrum.data(), back.data()); },
        [&](long) {
            for (double x : back) ASSERT_EQ(x, -3.0);
        },
        [&] { EXPECT_EQ(std::memcmp(back.data(), expected.data(), n * sizeof(double)), 0); },
    });
}

// A large transform in place asks only for the buffer the result goes through (its inner
// stages' twiddle copies live in that buffer): failing it leaves the output as it was.
TEST_F(AllocationFailureInTurn, LargeTransformInPlace) {
    const int n = 3 << 16;  // on the large-transform schedule
    PlanPtr plan(vorn_fft_alloc(n, 0, nullptr, nullptr));
    const auto input = random_samples(n, 31);
    std::vector<C> expected(n);
    vorn_fft(plan.get(), input.data(), expected.data());
    std::vector<C> out;
    fail_each_allocation_in_turn({
        "vorn_fft in place",
        [&] { out = input; },
        [&] { vorn_fft(plan.get(), out.data(), out.data()); },
        [&](long) { EXPECT_TRUE(same_bits(out.data(), input.data(), n)); },
        [&] { EXPECT_TRUE(same_bits(out.data(), expected.data(), n)); },
    });
}

// Multi-dimensional complex transforms obtain the general kernel's scratch for all their passes
// before writing anything: a failure leaves the output byte for byte as it was, the plan stays
// usable, and the next call with memory gives the full result bit for bit. Odd and even numbers
// of dimensions (with an odd count the first pass writes the output), radix 37 first, in the
// middle and last, in place and out of place.
TEST_F(AllocationFailureInTurn, MultiDimensionalTransforms) {
    const std::vector<std::vector<int32_t>> shapes = {
        {3, 37, 2}, {37, 4}, {2, 3, 37}, {6, 37}, {74}, {41, 3, 43, 2}};
    for (const auto &dims : shapes) {
        const int rank = static_cast<int>(dims.size());
        size_t points = 1;
        for (int32_t d : dims) points *= static_cast<size_t>(d);
        for (const int inverse : {0, 1}) {
            std::unique_ptr<vorn_fftnd_plan, FreeDeleter> plan(
                vorn_fftnd_alloc(dims.data(), rank, inverse, nullptr, nullptr));
            const auto input = random_samples(points, 13);
            std::vector<C> expected(points), out, before;
            vorn_fftnd(plan.get(), input.data(), expected.data());
            for (const bool in_place : {false, true}) {
                std::string name = "vorn_fftnd";
                for (int32_t d : dims) (name += ' ') += std::to_string(d);
                name += inverse ? " inverse" : " forward";
                name += in_place ? " in place" : "";
                fail_each_allocation_in_turn({
                    name,
                    [&] {
                        out = in_place ? input : std::vector<C>(points, C{1.0, -1.0});
                        before = out;
                    },
                    [&] {
                        vorn_fftnd(plan.get(), in_place ? out.data() : input.data(), out.data());
                    },
                    [&](long) {
                        EXPECT_EQ(std::memcmp(out.data(), before.data(), points * sizeof(C)), 0);
                    },
                    [&] { EXPECT_TRUE(same_bits(out.data(), expected.data(), points)); },
                });
            }
        }
    }
}

// Multi-dimensional real transforms obtain the scratch for every row and outer transform before
// writing anything: a failure leaves the output byte for byte as it was. Radix 37 in the rows
// (last length 74), in the outer transforms, or both; one, two and three dimensions; time and
// freq apart and sharing memory.
TEST_F(AllocationFailureInTurn, MultiDimensionalRealTransforms) {
    const std::vector<std::vector<int32_t>> shapes = {
        {74}, {37, 74}, {37, 6}, {3, 5, 74}, {2, 37, 4}};
    for (const auto &dims : shapes) {
        const int rank = static_cast<int>(dims.size());
        const size_t r = static_cast<size_t>(dims.back()), bins = r / 2 + 1;
        size_t rows = 1;
        for (int i = 0; i + 1 < rank; ++i) rows *= static_cast<size_t>(dims[i]);
        std::string shape;
        for (int32_t d : dims) (shape += ' ') += std::to_string(d);
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> forward(
            vorn_fftndr_alloc(dims.data(), rank, 0, nullptr, nullptr));
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> inverse(
            vorn_fftndr_alloc(dims.data(), rank, 1, nullptr, nullptr));
        const auto time = random_reals(rows * r, 14);
        std::vector<C> spectrum(rows * bins);
        vorn_fftndr(forward.get(), time.data(), spectrum.data());
        std::vector<double> expected_time(rows * r);
        vorn_fftndri(inverse.get(), spectrum.data(), expected_time.data());

        // In place, one array of rows * bins complex values holds the real samples at its start.
        for (const bool in_place : {false, true}) {
            std::vector<C> shared, before;
            std::vector<C> freq;
            fail_each_allocation_in_turn({
                "vorn_fftndr" + shape + (in_place ? " in place" : ""),
                [&] {
                    shared.assign(rows * bins, C{-6.0, 6.0});
                    std::memcpy(shared.data(), time.data(), time.size() * sizeof(double));
                    freq.assign(rows * bins, C{2.0, 2.0});
                    before = in_place ? shared : freq;
                },
                [&] {
                    if (in_place) {
                        vorn_fftndr(forward.get(), reinterpret_cast<const double *>(shared.data()),
                                    shared.data());
                    } else {
                        vorn_fftndr(forward.get(), time.data(), freq.data());
                    }
                },
                [&](long) {
                    const std::vector<C> &result = in_place ? shared : freq;
                    EXPECT_EQ(std::memcmp(result.data(), before.data(), result.size() * sizeof(C)),
                              0);
                },
                [&] {
                    const std::vector<C> &result = in_place ? shared : freq;
                    EXPECT_TRUE(same_bits(result.data(), spectrum.data(), spectrum.size()));
                },
            });

            std::vector<double> back;
            fail_each_allocation_in_turn({
                "vorn_fftndri" + shape + (in_place ? " in place" : ""),
                [&] {
                    shared = spectrum;
                    back.assign(rows * r, 4.0);
                    before = shared;
                },
                [&] {
                    if (in_place) {
                        vorn_fftndri(inverse.get(), shared.data(),
                                     reinterpret_cast<double *>(shared.data()));
                    } else {
                        vorn_fftndri(inverse.get(), spectrum.data(), back.data());
                    }
                },
                [&](long) {
                    if (in_place) {
                        EXPECT_EQ(std::memcmp(shared.data(), before.data(),
                                              shared.size() * sizeof(C)), 0);
                    } else {
                        for (double x : back) ASSERT_EQ(bits(x), bits(4.0));
                    }
                },
                [&] {
                    const double *result =
                        in_place ? reinterpret_cast<const double *>(shared.data()) : back.data();
                    EXPECT_EQ(std::memcmp(result, expected_time.data(),
                                          expected_time.size() * sizeof(double)), 0);
                },
            });
        }
    }
}

}  // namespace
