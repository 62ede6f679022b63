// The one place where transforms choose their stage kernels: the plain kernel set for the plain
// path, and the path a transform runs on.
#include <atomic>

#include "butterflies.h"
#include "kernel_paths.h"
#include "path_cap.h"

namespace vornfft {

const butterfly_set &active_butterflies() { return plain_butterflies; }

void combine_stage(vorn_fft_complex *out, int32_t twiddle_step, const vorn_fft_plan *plan,
                   int32_t m, int32_t p, vorn_fft_complex *scratch) {
    const butterfly_set &kernels = active_butterflies();
    switch (p) {
        case 2: kernels.radix2(out, twiddle_step, plan, m); break;
        case 3: kernels.radix3(out, twiddle_step, plan, m); break;
        case 4: kernels.radix4(out, twiddle_step, plan, m); break;
        case 5: kernels.radix5(out, twiddle_step, plan, m); break;
        default: butterfly_any_radix(out, twiddle_step, plan, m, p, scratch); break;
    }
}

namespace {

#if defined(VORNFFT_HAS_X86_PATHS)
// Whether the processor can run the 256- and 512-bit paths. The compiler runtime's detection
// counts AVX2 and AVX-512F only when the operating system saves the registers they use (it reads
// XCR0 with xgetbv), so a system that would lose their upper halves on a thread switch gets the
// SSE2 path. On Windows the wide executors are assembled with unaligned moves only (see
// fft/CMakeLists.txt), so spills to the 16-byte aligned stack there are safe.
bool wide_path_supported(kernel_path path) {
    __builtin_cpu_init();
    if (path == kernel_path::avx2) return __builtin_cpu_supports("avx2");
    if (path == kernel_path::avx512) return __builtin_cpu_supports("avx512f");
    return false;
}
#endif

#if defined(VORNFFT_KERNEL_SWITCH)
int forced_path = -1;
#endif

// The path transforms take unless a test forces one: the widest the processor supports within
// the cap VORNFFT_MAX_ISA. Both are read on the first transform and the choice is kept: later
// changes to the environment have no effect. Threads that make their first transforms at once
// may each make the choice; they make the same one. (An atomic in place of a function-local
// static, whose guard would need the C++ runtime.)
std::atomic<int> chosen_path{-1};

// The first transform's choice, out of line: the transforms after it read the kept choice and
// go to their path with no registers to save.
[[gnu::noinline]] kernel_path choose_path() {
    const int path = static_cast<int>(
        widest_path_within(path_cap_width_from_environment(), kernel_path_available));
    chosen_path.store(path, std::memory_order_relaxed);
    return static_cast<kernel_path>(path);
}

kernel_path automatic_path() {
    const int path = chosen_path.load(std::memory_order_relaxed);
    if (path < 0) [[unlikely]] return choose_path();
    return static_cast<kernel_path>(path);
}

}  // namespace

bool kernel_path_available(kernel_path path) {
    switch (path) {
        case kernel_path::plain: return true;
#if defined(VORNFFT_HAS_X86_PATHS)
        case kernel_path::sse2: return true;
        case kernel_path::avx2: return wide_path_supported(kernel_path::avx2);
        case kernel_path::avx512: return wide_path_supported(kernel_path::avx512);
#endif
#if defined(VORNFFT_HAS_NEON_PATH)
        case kernel_path::neon: return true;
#endif
        default: return false;
    }
}

kernel_path active_kernel_path() {
#if defined(VORNFFT_KERNEL_SWITCH)
    if (forced_path >= 0) return static_cast<kernel_path>(forced_path);
#endif
    return automatic_path();
}

#if defined(VORNFFT_KERNEL_SWITCH)
void force_kernel_path(kernel_path path) { forced_path = static_cast<int>(path); }
void clear_forced_kernel_path() { forced_path = -1; }
#endif

void execute_job(const transform_job &job) {
    switch (active_kernel_path()) {
#if defined(VORNFFT_HAS_X86_PATHS)
        case kernel_path::sse2: execute_sse2(job); return;
        case kernel_path::avx2: execute_avx2(job); return;
        case kernel_path::avx512: execute_avx512(job); return;
#endif
#if defined(VORNFFT_HAS_NEON_PATH)
        case kernel_path::neon: execute_neon(job); return;
#endif
        default: execute_plain(job); return;
    }
}

}  // namespace vornfft
