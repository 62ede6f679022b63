// The vectorised path for AVX-512F: four complex samples per register.
//
// This file alone is compiled for that instruction set (see fft/CMakeLists.txt), and everything
// in it but the entry point is private to it, so the linker cannot pick code built for it for
// another path. The instruction set is named without FMA: every product and sum stays its own
// rounded operation.
#include <stddef.h>
#include <stdint.h>

#include "butterflies.h"
#include "execute.h"
#include "kernel_paths.h"
#include "memory.h"

#if defined(VORNFFT_HAS_X86_PATHS)
// GCC 12's AVX-512 intrinsics start some results from a deliberately undefined register, which
// its own uninitialised-value warnings then report from inside the header.
#pragma GCC diagnostic ignored "-Wuninitialized"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

namespace vornfft {
namespace {
#include "vector_sse2.h"
#include "vector_avx2.h"
#include "vector_avx512.h"
#include "executor.inc"
}  // namespace

void execute_avx512(const transform_job &job) {
    // Powers of two up to 64 points are one pass in registers on the four-lane split layout of
    // the two-sample executor (split_leaf_blocks.inc), which the four-sample one does not have:
    // those run that executor, built here with the same instructions as on the AVX2 path.
    const int32_t n = job.plan->length;
    if (n <= 64 && (n & (n - 1)) == 0) {
        executor<vec2> transform(job.plan, job.input_stride, job.scratch);
        transform.run(job.out, job.in);
        return;
    }
    executor<vec4> transform(job.plan, job.input_stride, job.scratch);
    transform.run(job.out, job.in);
}

}  // namespace vornfft
#endif
