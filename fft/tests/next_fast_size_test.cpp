// vorn_fft_next_fast_size: the next length with no prime factors other than 2, 3 and 5.
#include <gtest/gtest.h>

#include <climits>
#include <utility>
#include <vector>

#include "vornfft.h"

namespace {

// Divides out 2, 3 and 5 and sees whether anything is left: 60 shrinks to 1, while 14 stops at 7.
// n must be positive, since 0 would be divided forever.
bool smooth(long long n) {
    for (int p : {2, 3, 5}) {
        while (n % p == 0) n /= p;
    }
    return n == 1;
}

TEST(NextFastSize, KnownValues) {
    const std::vector<std::pair<int, int>> cases = {
        {1, 1},     {2, 2},       {7, 8},       {11, 12},  {13, 15},
        {17, 18},   {97, 100},    {1000, 1000}, {1001, 1024},
        {48000, 48000}, {48001, 48600},
    };
    for (auto [n, expected] : cases) EXPECT_EQ(vorn_fft_next_fast_size(n), expected) << n;
}

TEST(NextFastSize, IsTheSmallestSmoothLengthAtLeastN) {
    // expected carries over from one n to the next and only moves up. After 6 it steps past 7 to
    // 8, which then serves both n = 7 and n = 8.
    int expected = 1;
    for (int n = 1; n <= 5000; ++n) {
        while (expected < n || !smooth(expected)) ++expected;
        ASSERT_EQ(vorn_fft_next_fast_size(n), expected) << n;
    }
}

TEST(NextFastSize, NonPositiveInputGivesOne) {
    for (int n : {0, -1, -7, INT_MIN}) EXPECT_EQ(vorn_fft_next_fast_size(n), 1) << n;
}

TEST(NextFastSize, TopOfTheRange) {
    // 2125764000 = 2^5 * 3^12 * 5^3 is the largest smooth value of a signed 32-bit integer.
    EXPECT_EQ(vorn_fft_next_fast_size(2125764000), 2125764000);
    EXPECT_EQ(vorn_fft_next_fast_size(2125000000), 2125764000);
    // No smooth length above this one fits in an int, so the result is 0.
    EXPECT_EQ(vorn_fft_next_fast_size(2125764001), 0);
    EXPECT_EQ(vorn_fft_next_fast_size(INT_MAX), 0);
}

}  // namespace
