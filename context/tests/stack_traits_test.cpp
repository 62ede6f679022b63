// Stack-size constants, the page size and the trait object's assignments.
#include <quarn/context/stack_traits.hpp>

#include <gtest/gtest.h>

#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace ctx = quarn::context;

namespace {

// Asks the operating system directly, without the library, so the page-size test has an
// independent value to compare with.
std::size_t platform_page_size() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

TEST(StackTraits, SizesAreFixedConstantsInOrder) {
    // The expected sizes are written as literals, so a changed factor in the library's products
    // shows here.
    EXPECT_EQ(ctx::stack_traits::minimum_size(), 4096u);
    EXPECT_EQ(ctx::stack_traits::default_size(), 131072u);
    EXPECT_EQ(ctx::stack_traits::maximum_size(), 1073741824u);
    EXPECT_LE(ctx::stack_traits::minimum_size(), ctx::stack_traits::default_size());
    EXPECT_LE(ctx::stack_traits::default_size(), ctx::stack_traits::maximum_size());
}

TEST(StackTraits, UnboundedStillAnswersTheMaximum) {
    EXPECT_TRUE(ctx::stack_traits::is_unbounded());
    EXPECT_EQ(ctx::stack_traits::maximum_size(), 1073741824u);
}

TEST(StackTraits, PageSizeIsThePlatformsAndStable) {
    const std::size_t first = ctx::stack_traits::page_size();
    EXPECT_EQ(first, platform_page_size());
    // Needed beside the next check, which zero would pass as well.
    EXPECT_NE(first, 0u);
    // A power of two shares no bit with its predecessor: 4096 & 4095 is 0, while 6144 & 6143 is
    // 4096.
    EXPECT_EQ(first & (first - 1), 0u) << "not a power of two";
    for (int i = 0; i < 100; ++i) {
        // ASSERT ends the test at the first differing read instead of reporting up to 100
        // failures.
        ASSERT_EQ(ctx::stack_traits::page_size(), first);
    }
    // The minimum is its own constant, not derived from the page size.
    EXPECT_EQ(ctx::stack_traits::minimum_size(), 4096u);
}

TEST(StackTraits, AssignmentsChangeNothingAndReturnTheTarget) {
    ctx::stack_traits a;
    ctx::stack_traits b;
    // Read before the assignments, so the later comparison would show a change they caused.
    const std::size_t page = ctx::stack_traits::page_size();
    // Comparing addresses proves that the returned reference is the target, which equal values
    // could not show for a type without data.
    EXPECT_EQ(&(a = b), &a);
    EXPECT_EQ(&(a = std::move(b)), &a);
    EXPECT_EQ(ctx::stack_traits::page_size(), page);
    EXPECT_EQ(ctx::stack_traits::default_size(), 131072u);
}

}  // namespace
