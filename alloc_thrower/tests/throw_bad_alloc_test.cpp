// HX_throw_bad_alloc: the exception, its type and its text, as the caller's handlers see them.
#include <hxtba.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <exception>
#include <latch>
#include <new>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

namespace {

TEST(ThrowBadAlloc, CaughtAsBadAllocAndTheRestOfTheTryBlockIsSkipped) {
    bool caught = false;
    bool continued = false;
    std::string text;
    try {
        HX_throw_bad_alloc();
        // Reached only if the call returns; the flag then turns true and the test fails.
        continued = true;
    } catch (const std::bad_alloc& e) {
        caught = true;
        // Copied into a string because the pointer from what() is only good while the exception
        // object lives, which ends with this handler.
        text = e.what();
    }
    EXPECT_TRUE(caught);
    EXPECT_FALSE(continued);
    EXPECT_EQ(text, std::bad_alloc().what());
}

TEST(ThrowBadAlloc, CaughtAsExceptionWithExactlyTheBadAllocType) {
    bool caught = false;
    try {
        HX_throw_bad_alloc();
    } catch (const std::exception& e) {
        caught = true;
        // typeid of a polymorphic reference gives the dynamic type, so a class derived from
        // std::bad_alloc would fail here although the handler catches it.
        EXPECT_EQ(typeid(e), typeid(std::bad_alloc));
        EXPECT_STREQ(e.what(), std::bad_alloc().what());
    }
    EXPECT_TRUE(caught);
}

// Contract: any number of threads may throw at once; each gets its own exception object.
TEST(ThrowBadAlloc, ThreadsThrowingAtOnceEachCatchTheirOwn) {
    constexpr int thread_count = 8;
    constexpr int throws = 500;
    // Holds each thread until all eight have arrived, so that their throws overlap.
    std::latch start(thread_count);
    std::atomic<int> caught{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&] {
            start.arrive_and_wait();
            for (int i = 0; i < throws; ++i) {
                try {
                    HX_throw_bad_alloc();
                } catch (const std::bad_alloc& e) {
                    if (typeid(e) == typeid(std::bad_alloc)) {
                        // Relaxed order is enough: only the total matters, and the joins make
                        // every increment visible to the final load.
                        caught.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 8 * 500 = 4000; an exception of another derived type would leave the count lower.
    EXPECT_EQ(caught.load(), thread_count * throws);
}

}  // namespace
