// Rounds a length up to the next one with no prime factors other than 2, 3 and 5.
#include "vornfft.h"

namespace {

// The largest 2*3*5-smooth number that fits a signed 32-bit value.
constexpr int32_t kLargestSmooth = 2125764000;

bool is_smooth(int32_t n) {
    while (n % 2 == 0) n /= 2;
    while (n % 3 == 0) n /= 3;
    while (n % 5 == 0) n /= 5;
    return n <= 1;
}

}  // namespace

extern "C" VORNFFT_API int32_t vorn_fft_next_fast_size(int32_t n) {
    if (n <= 1) return 1;
    if (n > kLargestSmooth) return 0;
    while (!is_smooth(n)) ++n;
    return n;
}
