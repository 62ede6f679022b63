// The inert variant: same interface, nothing captured, nothing rendered.
#include <quarn/stacktrace/frame.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace st = quarn::stacktrace;

namespace {

// A non-null marker that is never dereferenced. Filling an array with it exposes a write of any
// other value, null included.
const void* const sentinel = reinterpret_cast<const void*>(std::uintptr_t{0x5E57});

TEST(NoopCollect, ReturnsZeroAndLeavesTheArrayUntouched) {
    struct capture_case {
        std::size_t capacity;
        std::size_t skip;
    };
    // Capacities stay within the 8 elements of the array below. Skips run from none to the largest
    // value, so the zero result must not depend on either argument.
    const capture_case cases[] = {
        {0, 0}, {1, 0}, {8, 0}, {8, 1}, {8, 100}, {8, std::numeric_limits<std::size_t>::max()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", skip " << c.skip);
        std::array<const void*, 8> out;
        out.fill(sentinel);
        EXPECT_EQ(st::detail::this_thread_frames::collect(out.data(), c.capacity, c.skip), 0u);
        EXPECT_TRUE(
            std::all_of(out.begin(), out.end(), [](const void* p) { return p == sentinel; }));
        // Null is passed even with a non-zero capacity, which works only because this variant
        // never writes through the pointer.
        EXPECT_EQ(st::detail::this_thread_frames::collect(nullptr, c.capacity, c.skip), 0u);
    }
}

TEST(NoopText, FramesRenderAsEmptyText) {
    int object = 0;
    // The last frame takes the address of the array being initialised. Only the address is used,
    // so the unfinished contents do not matter.
    const st::frame frames[] = {st::frame(&object), st::frame(), st::frame(&frames)};
    EXPECT_EQ(st::detail::to_string(frames, 3), "");
    EXPECT_EQ(st::detail::to_string(frames, 0), "");
    EXPECT_EQ(st::to_string(frames[0]), "");
    EXPECT_EQ(st::to_string(frames[1]), "");
}

TEST(NoopText, RenderingACaptureGivesNoLines) {
    std::array<const void*, 16> addresses{};
    const std::size_t count =
        st::detail::this_thread_frames::collect(addresses.data(), addresses.size(), 0);
    std::array<st::frame, 16> frames;
    // All 16 entries are converted although count is 0; the array was zero-initialised, so this
    // reads null pointers, not indeterminate values.
    std::transform(addresses.begin(), addresses.end(), frames.begin(),
                   [](const void* a) { return st::frame(a); });
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(st::detail::to_string(frames.data(), count), "");
}

}  // namespace
