// Shared pieces of the stress tests: bounded, scalable iteration counts and a start line.
#ifndef VUOPS_TESTS_STRESS_SUPPORT_H
#define VUOPS_TESTS_STRESS_SUPPORT_H

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <thread>

namespace vuops_test {

// Iterations per thread: `base` times the factor in VUOPS_STRESS_SCALE (default 1; e.g. 0.1
// under an emulator, 10 for a longer soak), at least 1. ThreadSanitizer looks for missing
// ordering rather than rare interleavings and makes every access far slower, so its builds
// run a quarter of the iterations.
inline long scaled_iterations(long base) {
#if defined(__SANITIZE_THREAD__)
    double scale = 0.25;
#else
    double scale = 1.0;
#endif
    if (const char *text = std::getenv("VUOPS_STRESS_SCALE")) {
        const double parsed = std::atof(text);
        if (parsed > 0) {
            scale *= parsed;
        }
    }
    const long n = static_cast<long>(static_cast<double>(base) * scale);
    return n > 0 ? n : 1;
}

// Holds every thread until all have arrived, so that they start hammering together.
class StartLine {
public:
    explicit StartLine(int threads) : waiting_(threads) {}
    void arrive_and_wait() {
        waiting_.fetch_sub(1);
        while (waiting_.load() > 0) {
            std::this_thread::yield();
        }
    }

private:
    std::atomic<int> waiting_;
};

// A small, fast pseudo-random sequence per thread (xorshift).
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    std::uint64_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 7;
        state_ ^= state_ << 17;
        return state_;
    }

private:
    std::uint64_t state_;
};

} // namespace vuops_test

#endif
