// Running complex and real-input plans, for the library's own callers that need to know whether
// a transform ran, or that run many transforms on memory obtained once.
#ifndef VORNFFT_EXECUTE_H
#define VORNFFT_EXECUTE_H

#include <stddef.h>
#include <stdint.h>

#include "butterflies.h"
#include "kernel_paths.h"
#include "memory.h"
#include "vornfft.h"

namespace vornfft {

// vorn_fft_stride that reports its outcome: true when out holds the transform, false when the
// transform did not run (null arguments, an unusable plan, or memory it needed could not be had);
// out is then exactly as it was.
bool run_transform(const vorn_fft_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                   int32_t input_stride);

// The largest radix of the plan that the general kernel serves, or 0 when there is none.
int32_t largest_general_radix(const vorn_fft_plan *plan);

// The general kernel's scratch, obtained once before a transform writes anything and shared by
// every one-dimensional run of that transform: kScratchLanes samples per point of the largest
// general radix, on the stack up to kStackScratchSamples, otherwise one block from allocate()
// that the holder releases.
class general_scratch {
public:
    // Inline, so that a transform whose scratch stays on the stack (every one without a radix
    // above kStackScratchSamples) makes no call for it.
    explicit general_scratch(int32_t largest_radix) {
        if (largest_radix <= kStackScratchSamples) {
            samples_ = on_stack_;
        } else {
            take_heap_block(largest_radix);
        }
    }
    ~general_scratch() {
        if (on_heap_ != nullptr) release(on_heap_);
    }
    general_scratch(const general_scratch &) = delete;
    general_scratch &operator=(const general_scratch &) = delete;

    // The scratch, or null when its block could not be had.
    vorn_fft_complex *samples() const { return samples_; }

private:
    void take_heap_block(int32_t largest_radix);

    vorn_fft_complex on_stack_[kStackScratchSamples * kScratchLanes];
    vorn_fft_complex *on_heap_ = nullptr;
    vorn_fft_complex *samples_ = nullptr;
};

// Whether the a_bytes bytes from a and the b_bytes bytes from b share no byte: then a transform
// may write the one while it still reads the other.
inline bool arrays_apart(const void *a, size_t a_bytes, const void *b, size_t b_bytes) {
    const uintptr_t x = reinterpret_cast<uintptr_t>(a);
    const uintptr_t y = reinterpret_cast<uintptr_t>(b);
    return x + a_bytes <= y || y + b_bytes <= x;
}

// One out-of-place run of a usable plan (in and out do not overlap) with the caller's scratch,
// which has room for the plan's largest general radix. Allocates nothing, so it cannot fail.
void run_transform_with(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                        vorn_fft_complex *out, int32_t input_stride, vorn_fft_complex *scratch);

// The real-input transforms of a plan of the matching direction, with the caller's scratch for
// the half-length plan (see run_transform_with); no argument is null. They allocate nothing.
void real_forward_with(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq,
                       vorn_fft_complex *scratch);
void real_inverse_with(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time,
                       vorn_fft_complex *scratch);

}  // namespace vornfft

#endif
