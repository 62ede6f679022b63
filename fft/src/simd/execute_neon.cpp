// The vectorised path for NEON on 64-bit ARM: one complex sample per register.
//
// NEON with double lanes is part of every AArch64 processor, so this path is always on there and
// needs no flags of its own; like the x86 paths it keeps everything but its entry point private,
// and has no fused multiply-add.
#include <stddef.h>
#include <stdint.h>

#include "butterflies.h"
#include "execute.h"
#include "kernel_paths.h"
#include "memory.h"

#if defined(VORNFFT_HAS_NEON_PATH)

#include <arm_neon.h>

namespace vornfft {
namespace {
#include "vector_neon.h"
#include "executor.inc"
}  // namespace

void execute_neon(const transform_job &job) {
    executor<vec1> transform(job.plan, job.input_stride, job.scratch);
    transform.run(job.out, job.in);
}

}  // namespace vornfft
#endif
