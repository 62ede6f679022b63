// The plan cache used from several threads at once. Built against the test copy of the library,
// whose allocations the test can slow down and count, and whose cache list it can read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include "memory.h"
#include "plan_cache_keys.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

constexpr int kThreads = 4;

std::vector<Key> sorted(std::vector<Key> keys) {
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The transform of one key by a plan of the caller's own.
std::vector<C> expected_transform(const Key &key, const std::vector<C> &in) {
    PlanPtr plan(vorn_fft_alloc(key.first, key.second, nullptr, nullptr));
    std::vector<C> out(key.first);
    vorn_fft(plan.get(), in.data(), out.data());
    return out;
}

// Runs body(t) on kThreads threads that start together; returns once all have finished.
template <class Body>
void on_threads_at_once(Body body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            while (ready.load() < kThreads) std::this_thread::yield();
            body(t);
        });
    }
    for (std::thread &thread : threads) thread.join();
}

// Allocation pauses. Rendezvous: every allocation waits until kThreads allocations have
// arrived in its group (arrivals 1 to kThreads, then the next kThreads, ...), so no thread gets
// memory before every thread asked for the same kind of block. A bounded wait turns a thread
// that never comes (a fault) into a failure instead of a hang.
std::atomic<long> arrivals{0};
std::atomic<bool> rendezvous_timed_out{false};

void wait_for_every_thread() {
    const long arrival = arrivals.fetch_add(1) + 1;
    const long group_end = (arrival + kThreads - 1) / kThreads * kThreads;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrivals.load() < group_end) {
        if (std::chrono::steady_clock::now() > deadline) {
            rendezvous_timed_out = true;
            return;
        }
        std::this_thread::yield();
    }
}

void sleep_briefly() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

class PlanCacheThreads : public ::testing::Test {
protected:
    void SetUp() override {
        vfc_cleanup();
        vornfft::fail_allocations_after(-1);
        vornfft::pause_allocations_with(nullptr);
        arrivals = 0;
        rendezvous_timed_out = false;
    }
    void TearDown() override {
        vornfft::pause_allocations_with(nullptr);
        vfc_cleanup();
    }
};

struct SameMomentCase {
    int length;
    bool both_directions;       // odd-numbered threads ask for the inverse transform
    bool in_place;
    long blocks_per_transform;  // in-place buffer, general-kernel scratch
};

// Contract: threads that miss the same keys at the same moment leave one entry per key and
// each get their key's transform bit for bit; the losers release their entries at once and
// vfc_cleanup releases the rest.
TEST_F(PlanCacheThreads, ThreadsMissingTogetherShareOneEntryPerKey) {
    const SameMomentCase cases[] = {
        {64, false, false, 0},      // dedicated kernels only: the entry is the only block
        {360, true, false, 0},      // two keys appended side by side
        {1000, true, true, 1},      // plus the in-place buffer
        {37 * 3, true, false, 1},   // plus the general kernel's scratch
        {41 * 2, false, true, 2},   // both
        {1, true, false, 0},
    };
    constexpr int kRepeats = 3;
    for (const SameMomentCase &c : cases) {
        SCOPED_TRACE(c.length);
        const auto in = random_samples(c.length, c.length);
        const Key keys[2] = {{c.length, 0}, {c.length, 1}};
        const std::vector<C> expected[2] = {expected_transform(keys[0], in),
                                            expected_transform(keys[1], in)};
        const std::vector<Key> cached =
            c.both_directions ? std::vector<Key>{keys[0], keys[1]} : std::vector<Key>{keys[0]};
        const long blocks_before = vornfft::unreleased_blocks();

        for (int repeat = 0; repeat < kRepeats; ++repeat) {
            std::vector<std::vector<C>> outputs(kThreads);
            arrivals = 0;
            vornfft::reset_allocation_count();
            vornfft::pause_allocations_with(wait_for_every_thread);
            on_threads_at_once([&](int t) {
                const int inverse = c.both_directions ? t % 2 : 0;
                auto run = inverse ? vfc_ifft : vfc_fft;
                std::vector<C> &out = outputs[t];
                if (c.in_place) {
                    out = in;
                    run(c.length, out.data(), out.data());
                } else {
                    out.assign(c.length, C{});
                    run(c.length, in.data(), out.data());
                }
            });
            vornfft::pause_allocations_with(nullptr);

            ASSERT_FALSE(rendezvous_timed_out);
            // Every thread missed and built an entry: none was linked before all had asked.
            EXPECT_EQ(vornfft::allocation_attempts(), kThreads * (1 + c.blocks_per_transform));
            for (int t = 0; t < kThreads; ++t) {
                const int inverse = c.both_directions ? t % 2 : 0;
                EXPECT_TRUE(same_bits(outputs[t].data(), expected[inverse].data(), c.length))
                    << "thread " << t;
            }
            EXPECT_EQ(sorted(cached_keys()), cached);
            EXPECT_EQ(vornfft::unreleased_blocks() - blocks_before, static_cast<long>(cached.size()));
            vfc_cleanup();
            EXPECT_EQ(vornfft::unreleased_blocks(), blocks_before);
        }
    }
}

// Contract: threads that use overlapping lengths in different orders, in both directions, in
// place and not, while every allocation is slowed down, each get every transform bit for bit,
// and the cache ends with each key used exactly once.
TEST_F(PlanCacheThreads, LookupsRunWhileOtherThreadsAppend) {
    const int lengths[] = {1, 2, 3, 8, 12, 30, 37, 64, 100, 143, 360, 1000};
    constexpr int kLengths = sizeof lengths / sizeof lengths[0];
    constexpr int kPasses = 3;
    std::map<Key, std::vector<C>> inputs, expected;
    for (int length : lengths) {
        for (int inverse : {0, 1}) {
            const Key key{length, inverse};
            inputs[key] = random_samples(length, length * 2 + inverse);
            expected[key] = expected_transform(key, inputs[key]);
        }
    }
    const long blocks_before = vornfft::unreleased_blocks();

    std::vector<int> mismatches(kThreads, 0);
    vornfft::pause_allocations_with(sleep_briefly);
    on_threads_at_once([&](int t) {
        for (int pass = 0; pass < kPasses; ++pass) {
            for (int i = 0; i < kLengths; ++i) {
                // Each thread starts at its own place in the list and walks it its own way.
                const int step = t % 2 ? kLengths - 1 : 1;
                const int length = lengths[(t * 5 + i * step) % kLengths];
                const int inverse = (i + t + pass) % 2;
                const Key key{length, inverse};
                const bool in_place = (i + pass) % 3 == 0;
                const std::vector<C> &in = inputs.at(key);
                std::vector<C> out = in_place ? in : std::vector<C>(length);
                (inverse ? vfc_ifft : vfc_fft)(length, in_place ? out.data() : in.data(),
                                               out.data());
                if (!same_bits(out.data(), expected.at(key).data(), length)) ++mismatches[t];
            }
        }
    });
    vornfft::pause_allocations_with(nullptr);

    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    const std::vector<Key> keys = cached_keys();
    std::vector<Key> used;
    for (const auto &entry : expected) used.push_back(entry.first);
    EXPECT_EQ(sorted(keys), used);
    EXPECT_EQ(vornfft::unreleased_blocks() - blocks_before, static_cast<long>(keys.size()));
    vfc_cleanup();
    EXPECT_EQ(vornfft::unreleased_blocks(), blocks_before);
}

}  // namespace
