// A transform takes at most 32 KiB of the calling thread's stack, on every kernel path: each case
// runs on a fresh thread whose stack is filled with a pattern beforehand, and the depth the
// pattern was overwritten to, less that of the same thread running nothing, is the transform's
// use. With POSIX threads the test provides the thread's stack itself. Windows starts threads on
// stacks of its own making only: there the thread gets a stack committed whole at its creation,
// finds it in its thread information block and paints it below its own stack pointer before it
// runs the case (so the Windows builds measure under Wine as Linux does natively). Sanitizer
// builds, whose instrumented frames are larger by design, skip it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "test_support.h"
#include "vornfft.h"

#if defined(VORNFFT_SANITIZED)
// No measurement.
#elif defined(_WIN32)
#  ifndef NOMINMAX
#    define NOMINMAX
#  endif
#  include <windows.h>
#  define VORNFFT_CAN_MEASURE_STACK 1
#else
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

#if defined(_WIN32)
struct painted_run {
    std::function<void()> *work;
    size_t used;  // bytes below the painted part's top that the work overwrote
    bool painted;
};

// The stack pointer of the calling function.
#  if defined(__x86_64__)
#    define VORNFFT_READ_STACK_POINTER(p) __asm__ volatile("mov %%rsp, %0" : "=r"(p))
#  elif defined(__i386__)
#    define VORNFFT_READ_STACK_POINTER(p) __asm__ volatile("mov %%esp, %0" : "=r"(p))
#  else
#    define VORNFFT_READ_STACK_POINTER(p) __asm__ volatile("mov %0, sp" : "=r"(p))
#  endif

// The calling thread's information block, read from the block's own address in it. NtCurrentTeb
// does the same, but GCC's bounds warnings take its segment-register read for an empty array.
const NT_TIB *thread_information_block() {
    const NT_TIB *tib;
#  if defined(__x86_64__)
    __asm__("mov %%gs:0x30, %0" : "=r"(tib));
#  elif defined(__i386__)
    __asm__("mov %%fs:0x18, %0" : "=r"(tib));
#  else
    tib = reinterpret_cast<const NT_TIB *>(NtCurrentTeb());
#  endif
    return tib;
}

DWORD WINAPI run_on_painted_stack(void *argument) {
    auto *run = static_cast<painted_run *>(argument);
    // The committed stack runs from StackLimit, its lowest address, up to StackBase; everything
    // below this function's stack pointer is free. It is painted with volatile stores, one byte
    // at a time, which the compiler cannot turn into a call of memset (whose frame would lie in
    // the very bytes it paints).
    const NT_TIB *tib = thread_information_block();
    volatile unsigned char *const limit = static_cast<unsigned char *>(tib->StackLimit);
    unsigned char *stack_pointer;
    VORNFFT_READ_STACK_POINTER(stack_pointer);
    volatile unsigned char *const top = stack_pointer;
    if (top <= limit || static_cast<size_t>(top - limit) < 2 * kPromisedBytes) return 0;
    for (volatile unsigned char *p = limit; p < top; ++p) *p = kPattern;
    (*run->work)();
    volatile unsigned char *lowest = limit;
    while (lowest < top && *lowest == kPattern) ++lowest;
    run->used = static_cast<size_t>(top - lowest);
    run->painted = true;
    return 0;
}

// Bytes of a fresh thread's stack that `work` (and the call of it) overwrote.
size_t stack_bytes_used(std::function<void()> work) {
    painted_run run{&work, 0, false};
    // The size is what Windows commits at once (no STACK_SIZE_PARAM_IS_A_RESERVATION), so that
    // the whole of it can be painted.
    HANDLE thread = CreateThread(nullptr, kStackBytes, run_on_painted_stack, &run, 0, nullptr);
    EXPECT_NE(thread, nullptr);
    if (thread == nullptr) return 0;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_TRUE(run.painted) << "the thread's stack is too small to paint";
    return run.used;
}
#else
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
#endif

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
// two short and long (2^18 on the large-transform schedule), 2-3-5 mixes run in batches (1000
// and 1500: one radix-4 stage over a batch of four sub-problems of 250 and 375 points, the two
// batch buffers of that schedule, 1500 the deepest case of AVX2), general radices with stack and
// heap scratch, outermost general stages whose row copy of the twiddles lies on the stack
// (17 * 19, 23 * 29: the largest copy that fits there) or on the heap (97 * 101).
std::vector<stack_case> cases() {
    std::vector<stack_case> list;
    for (int length : {64, 1024, 65536, 1 << 18, 60, 1000, 1500, 1536, 48000, 1001, 4 * 37 * 41,
                       17 * 19, 23 * 29, 97 * 101}) {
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
    GTEST_SKIP() << "sanitizer builds instrument every frame";
#else
    static const char *const kPathNames[] = {"plain", "sse2", "avx2", "avx512", "neon"};
    const size_t idle = stack_bytes_used([] {});
    for (kernel_path path : every_path()) {
        vornfft::force_kernel_path(path);
        const char *path_name = kPathNames[static_cast<int>(path)];
        size_t most = 0;
        std::string deepest;
        for (const stack_case &c : cases()) {
            const size_t used = stack_bytes_used(c.run) - idle;
            EXPECT_LE(used, kPromisedBytes) << c.name << " on path " << path_name;
            if (used > most) {
                most = used;
                deepest = c.name;
            }
        }
        // The figure for the documentation: the deepest case of each path.
        std::printf("path %s: at most %zu bytes of stack (%s)\n", path_name, most, deepest.c_str());
    }
    vornfft::clear_forced_kernel_path();
#endif
}

}  // namespace
