// The vectorised path for AVX2 (without FMA): two complex samples per register.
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
#include <immintrin.h>

namespace vornfft {
namespace {
#include "vector_sse2.h"
#include "vector_avx2.h"
#include "executor.inc"
}  // namespace

void execute_avx2(const transform_job &job) {
    executor<vec2> transform(job.plan, job.input_stride, job.scratch);
    transform.run(job.out, job.in);
}

}  // namespace vornfft
#endif
