// A transform takes at most 32 KiB of the calling thread's stack, on every kernel path: each case
// runs on a thread whose stack this test provides, filled with a pattern beforehand, and the
// depth the pattern was overwritten to, less that of the same thread running nothing, is the
// transform's use. Needs POSIX threads with caller-provided stacks; sanitizer builds, whose
// instrumented frames are larger by design, skip it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "test_support.h"
#include "vornfft.h"

#if !defined(_WIN32) && !defined(VORNFFT_SANITIZED)
#  include <pthread.h>
#  define VORNFFT_CAN_MEASURE_STACK 1
#endif

namespace {

using C = vorn_fft_complex;
using vornfft::kernel_path;

constexpr size_t kPromisedBytes = 32 * 1024;

#if defined(VORNFFT_CAN_MEASURE_STACK)
constexpr size_t kStackBytes = 512 * 1024;
constexpr unsigned char kPattern = 0xA5;

void *run_work(void *work) {
    (*static_cast<std::function<void()> *>(work))();
    return nullptr;
}

// Bytes of a fresh thread's stack that `work` (and the thread's own start-up) overwrote.
size_t stack_bytes_used(std::function<void()> work) {
    std::vector<unsigned char> stack(kStackBytes + 4096);
    auto base = reinterpret_cast<uintptr_t>(stack.data());
    auto *aligned = reinterpret_cast<unsigned char *>((base + 4095) & ~uintptr_t{4095});
    std::memset(aligned, kPattern, kStackBytes);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstack(&attributes, aligned, kStackBytes);
    pthread_t thread;
    EXPECT_EQ(pthread_create(&thread, &attributes, run_work, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    size_t untouched = 0;
    while (untouched < kStackBytes && aligned[untouched] == kPattern) ++untouched;
    return kStackBytes - untouched;
}

std::vector<kernel_path> every_path() {
    std::vector<kernel_path> paths;
    for (kernel_path path : {kernel_path::plain, kernel_path::sse2, kernel_path::avx2,
                             kernel_path::avx512, kernel_path::neon}) {
        if (vornfft::kernel_path_available(path)) paths.push_back(path);
    }
    return paths;
}

struct stack_case {
    std::string name;
    std::function<void()> run;
};

// One transform of each kind, with lengths that reach every schedule of the executors: powers of
// two short and long (2^18 on the large-transform schedule), 2-3-5 mixes run in batches, general
// radices with stack and heap scratch.
std::vector<stack_case> cases() {
    std::vector<stack_case> list;
    for (int length : {64, 1024, 65536, 1 << 18, 60, 1536, 48000, 1001, 4 * 37 * 41}) {
        list.push_back({"complex " + std::to_string(length), [length] {
                            PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
                            const std::vector<C> in = random_samples(length, 1);
                            std::vector<C> out(length);
                            vorn_fft(plan.get(), in.data(), out.data());
                            vorn_fft(plan.get(), out.data(), out.data());  // in place
                        }});
    }
    list.push_back({"real 2048", [] {
                        RealPlanPtr plan(vorn_fftr_alloc(2048, 0, nullptr, nullptr));
                        const std::vector<double> in = random_reals(2048, 2);
                        std::vector<C> out(1025);
                        vorn_fftr(plan.get(), in.data(), out.data());
                    }});
    list.push_back({"2-D complex 60 x 64", [] {
                        const int32_t dims[] = {60, 64};
                        vorn_fftnd_plan *plan = vorn_fftnd_alloc(dims, 2, 0, nullptr, nullptr);
                        const std::vector<C> in = random_samples(60 * 64, 3);
                        std::vector<C> out(60 * 64);
                        vorn_fftnd(plan, in.data(), out.data());
                        free(plan);
                    }});
    list.push_back({"2-D real 48 x 64", [] {
                        const int32_t dims[] = {48, 64};
                        vorn_fftndr_plan *plan = vorn_fftndr_alloc(dims, 2, 0, nullptr, nullptr);
                        const std::vector<double> in = random_reals(48 * 64, 4);
                        std::vector<C> out(48 * 33);
                        vorn_fftndr(plan, in.data(), out.data());
                        free(plan);
                    }});
    return list;
}
#endif

TEST(StackUse, EveryTransformStaysWithinThePromisedStack) {
#if !defined(VORNFFT_CAN_MEASURE_STACK)
    GTEST_SKIP() << "needs POSIX threads with caller-provided stacks, outside sanitizer builds";
#else
    const size_t idle = stack_bytes_used([] {});
    for (kernel_path path : every_path()) {
        vornfft::force_kernel_path(path);
        for (const stack_case &c : cases()) {
            const size_t used = stack_bytes_used(c.run) - idle;
            EXPECT_LE(used, kPromisedBytes) << c.name << " on path " << static_cast<int>(path);
        }
    }
    vornfft::clear_forced_kernel_path();
#endif
}

}  // namespace
