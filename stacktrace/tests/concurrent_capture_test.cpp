// Capture and rendering from many threads at once.
#include <quarn/stacktrace/frame.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace st = quarn::stacktrace;

namespace {

[[gnu::noinline]] std::size_t collect_here(const void** out, std::size_t capacity) {
    const std::size_t count = st::detail::this_thread_frames::collect(out, capacity, 0);
    asm volatile("" ::: "memory");  // keeps the call above a real call, not a jump
    return count;
}

// Contract: collect and the rendering keep no shared state, so threads that capture and render
// at the same time each get their own, unchanging trace and its full text.
TEST(ConcurrentCapture, EveryThreadGetsItsOwnStableTrace) {
    constexpr int thread_count = 8;
    constexpr int rounds = 200;
    std::latch start(thread_count);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < thread_count; ++t) {
        threads.emplace_back([&] {
            std::array<const void*, 32> first{};
            std::size_t first_count = 0;
            start.arrive_and_wait();
            for (int round = 0; round < rounds; ++round) {
                std::array<const void*, 32> again{};
                const std::size_t count = collect_here(again.data(), again.size());
                if (round == 0) {
                    first = again;
                    first_count = count;
                }
                std::vector<st::frame> frames(again.begin(), again.begin() + count);
                const std::string text = st::detail::to_string(frames.data(), count);
                const auto lines = static_cast<std::size_t>(
                    std::count(text.begin(), text.end(), '\n'));
                if (count == 0 || count != first_count || again != first || lines != count ||
                    text.find(" in ") == std::string::npos) {
                    failures.fetch_add(1, std::memory_order_relaxed);
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace
