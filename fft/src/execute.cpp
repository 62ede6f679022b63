// Complex transforms: mixed-radix decimation in time, walking the plan's stage list depth first.
#include <string.h>

#include "butterflies.h"
#include "execute.h"
#include "kernel_paths.h"
#include "memory.h"

namespace vornfft {
namespace {

struct walk {
    const vorn_fft_plan *plan;
    ptrdiff_t input_stride;
    vorn_fft_complex *scratch;  // for the general kernel: room for the plan's largest such radix
};

// Computes the transform of one stage's sub-problem into out[0] ... out[p * m - 1].
// twiddle_step is the product of the radices above this stage: the stride through the twiddle
// table here and, times the input stride, the distance between the inputs this call reads.
// The leaves read the input in decimated order, so the output comes out in natural order; each
// level combines its sub-results only after all of them are complete.
void fft_recurse(vorn_fft_complex *out, const vorn_fft_complex *in, int32_t twiddle_step,
                 const vorn_fft_stage *stage, const walk &w) {
    const int32_t p = stage->radix;
    const int32_t m = stage->sub_length;
    const ptrdiff_t step = static_cast<ptrdiff_t>(twiddle_step) * w.input_stride;
    if (m == 1) {
        for (int32_t j = 0; j < p; ++j) out[j] = in[j * step];
    } else {
        for (int32_t q = 0; q < p; ++q) {
            fft_recurse(out + static_cast<ptrdiff_t>(q) * m, in + q * step, twiddle_step * p,
                        stage + 1, w);
        }
    }
    combine_stage(out, twiddle_step, w.plan, m, p, w.scratch);
}

}  // namespace

void execute_plain(const transform_job &job) {
    const walk w{job.plan, job.input_stride, job.scratch};
    fft_recurse(job.out, job.in, 1, job.plan->stages, w);
}

int32_t largest_general_radix(const vorn_fft_plan *plan) {
    int32_t largest = 0;
    for (const vorn_fft_stage *stage = plan->stages;; ++stage) {
        if (!has_dedicated_kernel(stage->radix) && stage->radix > largest) largest = stage->radix;
        if (stage->sub_length == 1) break;
    }
    return largest;
}

void general_scratch::take_heap_block(int32_t largest_radix) {
    on_heap_ = static_cast<vorn_fft_complex *>(
        allocate(static_cast<size_t>(largest_radix) * kScratchLanes * sizeof(vorn_fft_complex)));
    samples_ = on_heap_;
}

void run_transform_with(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                        vorn_fft_complex *out, int32_t input_stride, vorn_fft_complex *scratch) {
    execute_job(transform_job{plan, in, out, input_stride, scratch});
}

namespace {

// One run with the general kernel's scratch obtained (null when the plan has no general radix):
// out of place straight into out, in place through a buffer taken before out is written.
bool run_with_scratch(const vorn_fft_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                      int32_t input_stride, vorn_fft_complex *scratch) {
    if (in != out) {
        run_transform_with(plan, in, out, input_stride, scratch);
        return true;
    }
    const size_t length_bytes = static_cast<size_t>(plan->length) * sizeof(vorn_fft_complex);
    vorn_fft_complex *temporary = static_cast<vorn_fft_complex *>(allocate(length_bytes));
    if (temporary == nullptr) return false;
    run_transform_with(plan, in, temporary, input_stride, scratch);
    // The result always lands contiguously from out's first sample, whatever the stride.
    memcpy(out, temporary, length_bytes);
    release(temporary);
    return true;
}

// The run of a plan with a general radix, out of line: the scratch's room on the stack (4 KiB)
// then lies only in this frame, not in that of every transform below run_transform.
[[gnu::noinline]] bool run_with_general_scratch(const vorn_fft_plan *plan,
                                                const vorn_fft_complex *in, vorn_fft_complex *out,
                                                int32_t input_stride, int32_t largest_radix) {
    const general_scratch scratch(largest_radix);
    if (scratch.samples() == nullptr) return false;
    return run_with_scratch(plan, in, out, input_stride, scratch.samples());
}

}  // namespace

bool run_transform(const vorn_fft_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                   int32_t input_stride) {
    if (plan == nullptr || in == nullptr || out == nullptr || plan->length < 1) return false;

    // Obtain everything the transform needs before writing to out, so that a failure leaves out
    // untouched: the general kernel's scratch, where the plan has a general radix, and, in place,
    // the buffer the result goes through.
    const int32_t largest_radix = largest_general_radix(plan);
    if (largest_radix > 0) {
        return run_with_general_scratch(plan, in, out, input_stride, largest_radix);
    }
    return run_with_scratch(plan, in, out, input_stride, nullptr);
}

}  // namespace vornfft

extern "C" {

VORNFFT_API void vorn_fft_stride(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                                 vorn_fft_complex *out, int32_t input_stride) {
    vornfft::run_transform(plan, in, out, input_stride);
}

VORNFFT_API void vorn_fft(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                          vorn_fft_complex *out) {
    vornfft::run_transform(plan, in, out, 1);
}

}  // extern "C"
