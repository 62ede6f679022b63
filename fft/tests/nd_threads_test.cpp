// Multi-dimensional plans on several threads at once.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

// Contract: different plans may run transforms on different threads at the same time, and each
// thread's results equal those of the same transforms run alone.
TEST(NdThreads, DifferentPlansRunConcurrently) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 20;
    const int32_t dims[] = {6, 5, 8};
    // A real transform keeps 8 / 2 + 1 = 5 bins of the last dimension, hence 6 * 5 * 5 complex
    // outputs for 6 * 5 * 8 real samples.
    const int points = 6 * 5 * 8, bins = 6 * 5 * 5;
    const auto input = random_samples(points, 1);
    const auto time = random_reals(points, 2);

    // The expected results are computed before any thread starts, so they come from transforms
    // that ran alone.
    std::unique_ptr<vorn_fftnd_plan, FreeDeleter> solo(vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr));
    std::unique_ptr<vorn_fftndr_plan, FreeDeleter> solo_real(
        vorn_fftndr_alloc(dims, 3, 0, nullptr, nullptr));
    std::vector<C> expected(points), expected_bins(bins);
    vorn_fftnd(solo.get(), input.data(), expected.data());
    vorn_fftndr(solo_real.get(), time.data(), expected_bins.data());

    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run. The
        // rest is shared by reference: the inputs and expected results are only read, while plans
        // and output buffers belong to one thread each.
        threads.emplace_back([&, t] {
            std::unique_ptr<vorn_fftnd_plan, FreeDeleter> plan(
                vorn_fftnd_alloc(dims, 3, 0, nullptr, nullptr));
            std::unique_ptr<vorn_fftndr_plan, FreeDeleter> real_plan(
                vorn_fftndr_alloc(dims, 3, 0, nullptr, nullptr));
            std::vector<C> out(points), out_bins(bins);
            for (int round = 0; round < kRounds; ++round) {
                vorn_fftnd(plan.get(), input.data(), out.data());
                vorn_fftndr(real_plan.get(), time.data(), out_bins.data());
                if (!same_bits(out.data(), expected.data(), points) ||
                    !same_bits(out_bins.data(), expected_bins.data(), bins)) {
                    // Each thread writes only its own slot, so the counters need no lock; they are
                    // checked after every thread has been joined.
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread &thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
