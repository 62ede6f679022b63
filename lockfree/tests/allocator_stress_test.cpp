// Many threads allocating and freeing blocks of mixed sizes at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "stress_support.h"
#include "vuops.h"

namespace {

using vuops_test::Random;
using vuops_test::StartLine;

// Sizes across classes 2/3 to 10: with at most 8 threads of `slots_per_thread` live blocks each
// the live blocks fit in a few chunks per class, far from exhausting the region.
constexpr std::size_t sizes[] = {0, 1, 3, 4, 5, 12, 13, 28, 60, 100, 124, 250, 500, 1000};
constexpr std::size_t slots_per_thread = 4;

struct LiveBlock {
    unsigned char *p = nullptr;
    std::size_t size = 0;
    std::uint64_t tag = 0;
    std::uintptr_t header = 0;
};

// The block's bytes are its tag repeated, eight bytes at a time.
void fill(const LiveBlock &b) {
    for (std::size_t i = 0; i < b.size; i += sizeof b.tag) {
        std::memcpy(b.p + i, &b.tag, std::min(sizeof b.tag, b.size - i));
    }
}

bool intact(const LiveBlock &b) {
    if (reinterpret_cast<const std::uintptr_t *>(b.p)[-1] != b.header) {
        return false;
    }
    for (std::size_t i = 0; i < b.size; i += sizeof b.tag) {
        if (std::memcmp(b.p + i, &b.tag, std::min(sizeof b.tag, b.size - i)) != 0) {
            return false;
        }
    }
    return true;
}

// Checks the block and frees it; a damaged block is counted and kept out of the allocator,
// whose VU_free would abort on a damaged header.
void release(LiveBlock &b, std::atomic<long> &damaged) {
    if (intact(b)) {
        VU_free(b.p);
    } else {
        damaged.fetch_add(1);
    }
    b.p = nullptr;
}

class AllocatorStressTest : public ::testing::TestWithParam<int> {};

// Contract: concurrent VU_malloc and VU_free never hand out one piece of memory to two live
// blocks (every block keeps its owner's unique pattern and its header until it is freed) and
// never lose a block (requests keep being served from a region that live blocks cannot fill).
TEST_P(AllocatorStressTest, LiveBlocksNeverOverlapAndFreedBlocksComeBack) {
    const int threads = GetParam();
    const long iterations = vuops_test::scaled_iterations(400000 / threads);
    std::atomic<long> refused{0};
    std::atomic<long> damaged{0};
    StartLine start(threads);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            Random random(static_cast<std::uint64_t>(t) + 100);
            LiveBlock slots[slots_per_thread];
            start.arrive_and_wait();
            for (long i = 0; i < iterations; ++i) {
                // A random slot: free its block, or fill it if empty. Runs of mallocs and of
                // frees on one class stack follow each other in any order.
                LiveBlock &slot = slots[random.next() % slots_per_thread];
                if (slot.p != nullptr) {
                    release(slot, damaged);
                    continue;
                }
                const std::size_t size = sizes[random.next() % std::size(sizes)];
                auto *p = static_cast<unsigned char *>(VU_malloc(size));
                if (p == nullptr) {
                    refused.fetch_add(1);
                    continue;
                }
                slot = {p, size, static_cast<std::uint64_t>(t + 1) << 56 | static_cast<std::uint64_t>(i),
                        reinterpret_cast<const std::uintptr_t *>(p)[-1]};
                fill(slot);
            }
            for (LiveBlock &slot : slots) {
                if (slot.p != nullptr) {
                    release(slot, damaged);
                }
            }
        });
    }
    for (std::thread &w : workers) {
        w.join();
    }
    EXPECT_EQ(damaged.load(), 0) << "a live block was overwritten through another block";
    EXPECT_EQ(refused.load(), 0) << "requests refused although few blocks were live";
}

INSTANTIATE_TEST_SUITE_P(Threads, AllocatorStressTest, ::testing::Values(2, 3, 4, 8),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return std::to_string(info.param) + "_threads";
                         });

} // namespace
