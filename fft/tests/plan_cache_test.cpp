// The plan cache: one entry per key in first-use order, reuse, release, and calls that get no
// plan. Built against the test copy of the library, whose cache list and allocations the test
// can reach.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "memory.h"
#include "plan_cache_keys.h"
#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;

class PlanCache : public ::testing::Test {
protected:
    void SetUp() override {
        vfc_cleanup();
        vornfft::fail_allocations_after(-1);
        vornfft::reset_allocation_count();
    }
    void TearDown() override {
        vornfft::fail_allocations_after(-1);
        vfc_cleanup();
    }
};

TEST_F(PlanCache, OneEntryPerKeyInFirstUseOrder) {
    EXPECT_TRUE(cached_keys().empty());
    for (int length : {8, 5, 8, 12}) {
        const auto in = random_samples(length, length);
        std::vector<C> out(length);
        vfc_fft(length, in.data(), out.data());
    }
    EXPECT_EQ(cached_keys(), (std::vector<Key>{{8, 0}, {5, 0}, {12, 0}}));
    EXPECT_EQ(vornfft::allocation_attempts(), 3);
}

TEST_F(PlanCache, ForwardAndInverseAreTwoKeys) {
    const auto in = random_samples(8, 1);
    std::vector<C> out(8);
    vfc_fft(8, in.data(), out.data());
    vfc_ifft(8, in.data(), out.data());
    vfc_ifft(8, in.data(), out.data());
    vfc_fft(8, in.data(), out.data());
    EXPECT_EQ(cached_keys(), (std::vector<Key>{{8, 0}, {8, 1}}));
}

// Each entry is one block: its fields, then at once its plan, built for the entry's key.
TEST_F(PlanCache, EachEntryHoldsItsPlanRightAfterItsFields) {
    const auto in = random_samples(30, 1);
    std::vector<C> out(30);
    vfc_ifft(30, in.data(), out.data());
    const vornfft::vfc_entry *entry = vornfft::vfc_list_head.load();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(static_cast<const void *>(entry->plan), static_cast<const void *>(entry + 1));
    EXPECT_EQ(entry->plan->length, 30);
    EXPECT_EQ(entry->plan->inverse_flag, 1);
    EXPECT_EQ(entry->next.load(), nullptr);
}

// The cached transforms are vorn_fft with a plan of the same key, bit for bit, on every call,
// out of place and in place.
TEST_F(PlanCache, CallsGiveTheTransformOfTheirKey) {
    for (int length : {1, 7, 8, 37, 100, 1000}) {
        for (int flag : {0, 1}) {
            PlanPtr plan(vorn_fft_alloc(length, flag, nullptr, nullptr));
            const auto in = random_samples(length, length + flag);
            std::vector<C> expected(length);
            vorn_fft(plan.get(), in.data(), expected.data());
            auto run = flag ? vfc_ifft : vfc_fft;
            for (int call = 0; call < 2; ++call) {
                std::vector<C> out(length);
                run(length, in.data(), out.data());
                EXPECT_TRUE(same_bits(out.data(), expected.data(), length)) << length;
                std::vector<C> in_place = in;
                run(length, in_place.data(), in_place.data());
                EXPECT_TRUE(same_bits(in_place.data(), expected.data(), length)) << length;
            }
        }
    }
}

TEST_F(PlanCache, InverseOfForwardReturnsLengthTimesTheInput) {
    const int length = 360;
    const auto in = random_samples(length, 4);
    std::vector<C> spectrum(length), back(length);
    vfc_fft(length, in.data(), spectrum.data());
    vfc_ifft(length, spectrum.data(), back.data());
    for (int i = 0; i < length; ++i) {
        EXPECT_NEAR(back[i].re, length * in[i].re, 1e-11);
        EXPECT_NEAR(back[i].im, length * in[i].im, 1e-11);
    }
}

TEST_F(PlanCache, CleanupEmptiesTheCacheAndTheNextCallRebuilds) {
    vfc_cleanup();  // on an empty cache
    EXPECT_EQ(vornfft::vfc_list_head.load(), nullptr);
    const auto in = random_samples(16, 2);
    std::vector<C> first(16), again(16);
    vfc_fft(16, in.data(), first.data());
    vfc_ifft(16, in.data(), again.data());
    vfc_cleanup();
    EXPECT_EQ(vornfft::vfc_list_head.load(), nullptr);
    vfc_cleanup();  // twice in a row
    EXPECT_EQ(vornfft::vfc_list_head.load(), nullptr);

    vornfft::reset_allocation_count();
    vfc_fft(16, in.data(), again.data());
    EXPECT_EQ(vornfft::allocation_attempts(), 1);
    EXPECT_EQ(cached_keys(), (std::vector<Key>{{16, 0}}));
    EXPECT_TRUE(same_bits(again.data(), first.data(), 16));
}

// No plan to be had: the output is untouched and the cache as it was; once memory is back the
// same call caches its plan and transforms.
TEST_F(PlanCache, ACallWithoutAPlanLeavesOutputAndCacheAlone) {
    const auto in = random_samples(12, 5);
    std::vector<C> out(12);
    vfc_fft(5, in.data(), out.data());
    const std::vector<Key> before = cached_keys();

    const auto sentinel = random_samples(12, 6);
    vornfft::fail_allocations_after(0);
    for (auto run : {vfc_fft, vfc_ifft}) {
        out = sentinel;
        run(12, in.data(), out.data());
        EXPECT_TRUE(same_bits(out.data(), sentinel.data(), 12));
        EXPECT_EQ(cached_keys(), before);
    }
    vornfft::fail_allocations_after(-1);

    // Lengths below 1 get no plan and ask for no memory.
    vornfft::reset_allocation_count();
    for (int length : {0, -1, INT32_MIN}) {
        out = sentinel;
        vfc_fft(length, in.data(), out.data());
        vfc_ifft(length, in.data(), out.data());
        EXPECT_TRUE(same_bits(out.data(), sentinel.data(), 12)) << length;
    }
    EXPECT_EQ(vornfft::allocation_attempts(), 0);
    EXPECT_EQ(cached_keys(), before);

    PlanPtr plan(vorn_fft_alloc(12, 0, nullptr, nullptr));
    std::vector<C> expected(12);
    vorn_fft(plan.get(), in.data(), expected.data());
    vfc_fft(12, in.data(), out.data());
    EXPECT_TRUE(same_bits(out.data(), expected.data(), 12));
    EXPECT_EQ(cached_keys(), (std::vector<Key>{{5, 0}, {12, 0}}));
}

// A transform that cannot get its in-place buffer leaves the output alone, as vorn_fft does,
// and keeps the plan it cached.
TEST_F(PlanCache, AFailedInPlaceBufferLeavesTheOutputAlone) {
    const auto data = random_samples(64, 7);
    std::vector<C> buffer = data;
    vornfft::fail_allocations_after(1);  // the entry, not the in-place buffer
    vfc_fft(64, buffer.data(), buffer.data());
    EXPECT_TRUE(same_bits(buffer.data(), data.data(), 64));
    EXPECT_EQ(cached_keys(), (std::vector<Key>{{64, 0}}));
}

}  // namespace
