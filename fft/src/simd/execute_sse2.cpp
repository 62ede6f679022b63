// The vectorised path for SSE2, the x86 baseline: one complex sample per register.
//
// SSE2 is part of every x86_64 target and of every 32-bit x86 build (which computes doubles with
// it), so this file needs no flags of its own; like the wider paths it keeps everything but its
// entry point private, and has no FMA.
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
#include "executor.inc"
}  // namespace

void execute_sse2(const transform_job &job) {
    executor<vec1> transform(job.plan, job.input_stride, job.scratch);
    transform.run(job.out, job.in);
}

}  // namespace vornfft
#endif
