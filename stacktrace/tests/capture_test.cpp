// Capture of the calling thread's return addresses by the basic variant.
#include <quarn/stacktrace/frame.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "test_support.hpp"

namespace st = quarn::stacktrace;

namespace {

using frames_t = st::detail::this_thread_frames;

const void* const sentinel = reinterpret_cast<const void*>(std::uintptr_t{0x5E57});

// Captures from one call site, so that every capture made through it sees the same frames
// above collect.
[[gnu::noinline]] std::size_t collect_here(const void** out, std::size_t capacity,
                                           std::size_t skip) {
    const std::size_t count = frames_t::collect(out, capacity, skip);
    asm volatile("" ::: "memory");  // keeps the call above a real call, not a jump
    return count;
}

TEST(Collect, SkipZeroStartsInsideCollectAndSkipOneAtItsCaller) {
    constexpr std::size_t capacity = 256;
    std::array<std::vector<const void*>, 2> traces;
    // A trip count the compiler cannot see keeps the loop from being unrolled into two call
    // sites of collect_here.
    volatile std::size_t rounds = 2;
    for (std::size_t skip = 0; skip < rounds; ++skip) {
        traces[skip].assign(capacity, sentinel);
        traces[skip].resize(collect_here(traces[skip].data(), capacity, skip));
    }
    const auto& from_collect = traces[0];
    const auto& from_caller = traces[1];
    ASSERT_GE(from_collect.size(), 3u);
    ASSERT_LT(from_collect.size(), capacity) << "the stack is deeper than expected";
    ASSERT_EQ(from_collect.size(), from_caller.size() + 1);
    EXPECT_TRUE(std::equal(from_caller.begin(), from_caller.end(), from_collect.begin() + 1));

    // Entry 0 of the unskipped trace is the return point inside collect, in the library;
    // entry 1 is the return point inside collect_here, in the test program.
    const std::string library = quarn_test::library_path_of(from_collect[0]);
    EXPECT_NE(library.find("quarn_stacktrace_basic"), std::string::npos) << library;
    if (quarn_test::names_exported_functions) {
        const std::string function = quarn_test::exported_function_of(from_collect[0]);
        EXPECT_NE(function.find("this_thread_frames7collect"), std::string::npos) << function;
    }
    EXPECT_EQ(st::to_string(st::frame(from_collect[1])),
              quarn_test::hex_text(from_collect[1]) + " in " + quarn_test::executable_path());
}

TEST(Collect, CapacityZeroWritesNothing) {
    std::array<const void*, 4> out;
    out.fill(sentinel);
    EXPECT_EQ(frames_t::collect(out.data(), 0, 0), 0u);
    EXPECT_EQ(frames_t::collect(out.data(), 0, 1), 0u);
    EXPECT_EQ(frames_t::collect(nullptr, 0, 0), 0u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](const void* p) { return p == sentinel; }));
}

TEST(Collect, StopsAtCapacityAndLeavesTheRestAlone) {
    for (std::size_t capacity : {1u, 2u, 3u}) {
        SCOPED_TRACE(capacity);
        std::array<const void*, 8> out;
        out.fill(sentinel);
        ASSERT_EQ(collect_here(out.data(), capacity, 0), capacity);
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (i < capacity) {
                EXPECT_NE(out[i], sentinel) << i;
                EXPECT_NE(out[i], nullptr) << i;
            } else {
                EXPECT_EQ(out[i], sentinel) << i;
            }
        }
    }
}

TEST(Collect, SkippingPastTheOutermostFrameCapturesNothing) {
    for (std::size_t skip : {std::size_t{100000}, std::numeric_limits<std::size_t>::max()}) {
        SCOPED_TRACE(skip);
        std::array<const void*, 4> out;
        out.fill(sentinel);
        EXPECT_EQ(collect_here(out.data(), out.size(), skip), 0u);
        EXPECT_TRUE(
            std::all_of(out.begin(), out.end(), [](const void* p) { return p == sentinel; }));
    }
}

TEST(Collect, CapturedFramesRenderOneLineEach) {
    std::array<const void*, 64> addresses;
    const std::size_t count = collect_here(addresses.data(), addresses.size(), 0);
    ASSERT_GE(count, 2u);
    std::vector<st::frame> frames(addresses.begin(), addresses.begin() + count);
    const std::string text = st::detail::to_string(frames.data(), frames.size());
    EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), count);
    const std::string first = " 0# " + quarn_test::hex_text(addresses[0]) + " in " +
                              quarn_test::library_path_of(addresses[0]) + "\n";
    const std::string second = " 1# " + quarn_test::hex_text(addresses[1]) + " in " +
                               quarn_test::executable_path() + "\n";
    EXPECT_EQ(text.substr(0, first.size() + second.size()), first + second);
}

}  // namespace
