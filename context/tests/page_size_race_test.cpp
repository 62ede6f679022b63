// The first page_size() calls of the process, made by several threads at once. This program
// must not call page_size() before the race: it holds this one test only.
#include <quarn/context/stack_traits.hpp>

#include <gtest/gtest.h>

#include <array>
#include <latch>
#include <thread>

namespace ctx = quarn::context;

namespace {

// Contract: the page size is computed once, thread-safely; threads that race on the first call
// all get the same value, and so does every later call from any thread.
TEST(PageSizeRace, EightThreadsRacingOnTheFirstCallAgree) {
    constexpr int thread_count = 8;
    constexpr int reads_per_thread = 1000;
    std::latch start(thread_count);
    std::array<std::size_t, thread_count> first{};
    std::array<bool, thread_count> stable{};
    std::array<std::thread, thread_count> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads[t] = std::thread([&, t] {
            start.arrive_and_wait();
            first[t] = ctx::stack_traits::page_size();
            bool same = true;
            for (int i = 0; i < reads_per_thread; ++i) {
                same = same && ctx::stack_traits::page_size() == first[t];
            }
            stable[t] = same;
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < thread_count; ++t) {
        EXPECT_NE(first[t], 0u) << t;
        EXPECT_EQ(first[t], first[0]) << t;
        EXPECT_TRUE(stable[t]) << t;
    }
    EXPECT_EQ(ctx::stack_traits::page_size(), first[0]);
}

}  // namespace
