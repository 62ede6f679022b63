// The kernel paths a complex transform can run on, and the choice between them.
//
// The plain path (fft_recurse with the plain kernels) is the reference. The vectorised paths
// compute every output value with exactly the operations of the plain path, several butterflies
// per instruction; their output is identical to the plain path's bit for bit, which the tests
// check path by path. The widest path the processor supports is chosen by CPU detection on the
// first transform, within the cap VORNFFT_MAX_ISA puts on it (path_cap.h), and kept. On 64-bit
// ARM the NEON path is the one, since every such processor has it; on processors other than x86
// and 64-bit ARM the plain path is the only one.
#ifndef VORNFFT_KERNEL_PATHS_H
#define VORNFFT_KERNEL_PATHS_H

#include <stddef.h>
#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

enum class kernel_path : int { plain = 0, sse2 = 1, avx2 = 2, avx512 = 3, neon = 4 };

// One out-of-place run of a complex plan: in and out do not overlap, and scratch holds at least
// kScratchLanes samples per point of the plan's largest radix without a dedicated kernel.
struct transform_job {
    const vorn_fft_plan *plan;
    const vorn_fft_complex *in;
    vorn_fft_complex *out;
    ptrdiff_t input_stride;
    vorn_fft_complex *scratch;
};

// The general kernel on the widest path holds, per point of its radix, either four positions
// each beside its swapped form (stages) or the real and imaginary parts of eight leaves (leaves):
// eight samples either way.
constexpr int32_t kScratchLanes = 8;

// Whether this build and this processor can run `path`.
bool kernel_path_available(kernel_path path);

// The path transforms use: the widest available one within the cap VORNFFT_MAX_ISA, or the
// forced one in test builds.
kernel_path active_kernel_path();

// Runs the job on the active path.
void execute_job(const transform_job &job);

// On 32-bit x86 the compiler must compute doubles with SSE2: its default, the x87 unit, keeps
// 80-bit intermediates, and a product or sum rounded first to 80 bits and then to 64 may differ
// from the one rounding every operation must have. With SSE2 arithmetic, SSE2 is also a
// baseline of the build, as on x86_64.
#if (defined(__i386__) || defined(_M_IX86)) && !defined(__SSE2_MATH__)
#  error "32-bit x86 builds of the FFT need SSE2 double arithmetic: -msse2 -mfpmath=sse"
#endif

// The paths themselves. The vectorised ones exist on x86 (x86_64, and 32-bit x86 built with
// SSE2) and on 64-bit ARM only.
void execute_plain(const transform_job &job);
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
#  define VORNFFT_HAS_X86_PATHS 1
void execute_sse2(const transform_job &job);
void execute_avx2(const transform_job &job);
void execute_avx512(const transform_job &job);
#endif
#if defined(__aarch64__)
#  define VORNFFT_HAS_NEON_PATH 1
void execute_neon(const transform_job &job);
#endif

#if defined(VORNFFT_KERNEL_SWITCH)
// Test builds only (never part of the shared library): every later transform runs on `path`,
// which must be available. Not thread-safe; tests call it between transforms.
void force_kernel_path(kernel_path path);
// Back to the automatic choice.
void clear_forced_kernel_path();
#endif

}  // namespace vornfft

#endif
