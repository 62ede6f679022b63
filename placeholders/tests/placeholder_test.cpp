// The placeholder exports: callable any number of times, from any thread, with no effect.
#include <quarn/date_time/dummy.hpp>
#include <quarn/system/dummy.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

namespace {

TEST(Placeholders, CallsReturn) {
    quarn::system::dummy_exported_function();
    quarn::gregorian::date_time_dummy_exported_function();
    for (int i = 0; i < 1000; ++i) {
        quarn::system::dummy_exported_function();
        quarn::gregorian::date_time_dummy_exported_function();
    }
}

// Contract: both functions may run on any number of threads at once, and always return.
TEST(Placeholders, CallsFromManyThreadsAtOnceReturn) {
    constexpr int thread_count = 8;
    constexpr int calls = 10000;
    std::latch start(thread_count);
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < calls; ++i) {
                quarn::system::dummy_exported_function();
                quarn::gregorian::date_time_dummy_exported_function();
            }
            finished.fetch_add(1);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(finished.load(), thread_count);
}

}  // namespace
