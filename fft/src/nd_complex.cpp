// Multi-dimensional complex transforms: one complex plan per dimension, run along one axis after
// the other, each pass moving the transformed axis to the end of the layout; two dimensions
// whose rows leave the scratch room for a few columns keep their layout, columns first, then
// rows.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include "execute.h"
#include "nd_copies.h"
#include "nd_layout.h"

namespace vornfft {

bool nd_plan_need(const int32_t *lengths, int32_t dim_count, int32_t *point_count,
                  uint32_t *need) {
    if (dim_count < 0 || (dim_count > 0 && lengths == nullptr)) return false;
    uint64_t points = 1;
    uint64_t plans_bytes = 0;
    for (int32_t i = 0; i < dim_count; ++i) {
        const int32_t length = lengths[i];
        if (length < 1) return false;
        points *= static_cast<uint64_t>(length);
        if (points > INT32_MAX) return false;
        plans_bytes += complex_plan_need(length);
        if (!fits_byte_count(plans_bytes)) return false;
    }
    const uint64_t total = kNdPlanHeaderBytes + nd_arrays_bytes(dim_count) +
                           16u * points + plans_bytes;
    if (!fits_byte_count(total)) return false;
    *point_count = static_cast<int32_t>(points);
    *need = static_cast<uint32_t>(total);
    return true;
}

void report_layout_miscalculation() {
    fputs("################################################################################\n"
          "Internal error! Memory allocation miscalculation\n"
          "################################################################################\n",
          stderr);
}

vorn_fftnd_plan *build_nd_plan(void *block, const int32_t *lengths, int32_t dim_count,
                               int32_t point_count, int32_t inverse_flag, uint32_t need) {
    unsigned char *const start = static_cast<unsigned char *>(block);
    vorn_fftnd_plan *plan = static_cast<vorn_fftnd_plan *>(block);
    plan->point_count = point_count;
    plan->dim_count = dim_count;
    plan->dim_plans = reinterpret_cast<vorn_fft_plan **>(start + kNdPlanHeaderBytes);
    plan->dim_lengths = reinterpret_cast<int32_t *>(plan->dim_plans + dim_count);

    // Walk the block piece by piece, independently of the need formula, so that the self-check
    // compares the layout actually built with the need that was reported.
    unsigned char *cursor = reinterpret_cast<unsigned char *>(plan->dim_lengths + dim_count);
    cursor = start + round_up_to_8(static_cast<uint64_t>(cursor - start));
    plan->scratch = reinterpret_cast<vorn_fft_complex *>(cursor);
    cursor = reinterpret_cast<unsigned char *>(plan->scratch + point_count);
    for (int32_t i = 0; i < dim_count; ++i) {
        plan->dim_lengths[i] = lengths[i];
        vorn_fft_plan *dim_plan = reinterpret_cast<vorn_fft_plan *>(cursor);
        build_complex_plan(dim_plan, lengths[i], inverse_flag);
        plan->dim_plans[i] = dim_plan;
        cursor += complex_plan_need(lengths[i]);
    }
    if (static_cast<uint64_t>(cursor - start) != need) report_layout_miscalculation();
    return plan;
}

int32_t nd_largest_general_radix(const vorn_fftnd_plan *plan) {
    int32_t largest = 0;
    for (int32_t i = 0; i < plan->dim_count; ++i) {
        const int32_t radix = largest_general_radix(plan->dim_plans[i]);
        if (radix > largest) largest = radix;
    }
    return largest;
}

namespace {

// One pass: column k of source (length rows, stride columns) transformed into row k of
// destination, for every k. Reading a column directly from the source touches a cache line per
// sample, so columns are first gathered kColumnBatch at a time, every source line read once
// whole, into the destination rows of the next batch, which nothing has written yet; each
// gathered column is then transformed contiguously into its own row. The columns left at the end,
// which have no next batch to borrow, are transformed straight from the source. The transforms
// see the same values either way, so the results are the same bits.
void run_column_pass(const vorn_fft_plan *dim_plan, const vorn_fft_complex *source,
                     vorn_fft_complex *destination, int32_t length, int32_t stride,
                     vorn_fft_complex *general) {
    int32_t k = 0;
    if (length > 1) {
        for (; k + 2 * kColumnBatch <= stride; k += kColumnBatch) {
            vorn_fft_complex *const gathered =
                destination + static_cast<ptrdiff_t>(k + kColumnBatch) * length;
            gather_columns(source + k, length, stride, kColumnBatch, gathered);
            for (int32_t g = 0; g < kColumnBatch; ++g) {
                run_transform_with(dim_plan, gathered + static_cast<ptrdiff_t>(g) * length,
                                   destination + static_cast<ptrdiff_t>(k + g) * length, 1,
                                   general);
            }
        }
    }
    for (; k < stride; ++k) {
        run_transform_with(dim_plan, source + k, destination + static_cast<ptrdiff_t>(k) * length,
                           stride, general);
    }
}

// Two dimensions of L0 x L1 where the plan's scratch holds 2 * kColumnBatch columns and a row:
// the columns go kColumnBatch at a time through the scratch, gathered into its first
// kColumnBatch * L0 samples and each transformed into the next kColumnBatch * L0; each batch is
// scattered one row down in out (row j of the columns' transforms into row j + 1), the last row
// into the scratch's row. Then each row's transform reads the row below it, or the scratch's
// row last, and writes its own row of out, which the row before it has already read. So the
// large arrays are only ever in and out, whatever the scratch's alignment, and in place needs no
// copy of the input: a batch of columns is gathered whole before its columns are written. The
// transforms see the same values as in the passes below, so the results are the same bits.
inline bool two_dimensions_fit_scratch(const vorn_fftnd_plan *plan) {
    if (plan->dim_count != 2) return false;
    const int64_t rows = plan->dim_lengths[0];
    const int64_t cols = plan->dim_lengths[1];
    return 2 * kColumnBatch * rows + cols <= rows * cols;  // so rows > 1 and cols > 8
}

void run_two_dimensions_in_out(const vorn_fftnd_plan *plan, const vorn_fft_complex *in,
                               vorn_fft_complex *out, vorn_fft_complex *general) {
    const int32_t rows = plan->dim_lengths[0];
    const int32_t cols = plan->dim_lengths[1];
    vorn_fft_complex *const gathered = plan->scratch;
    vorn_fft_complex *const transformed =
        gathered + static_cast<ptrdiff_t>(kColumnBatch) * rows;
    vorn_fft_complex *const last_row = transformed + static_cast<ptrdiff_t>(kColumnBatch) * rows;
    const ptrdiff_t last = rows - 1;
    for (int32_t k = 0; k < cols; k += kColumnBatch) {
        const int32_t batch = cols - k < kColumnBatch ? cols - k : kColumnBatch;
        gather_columns(in + k, rows, cols, batch, gathered);
        for (int32_t g = 0; g < batch; ++g) {
            const ptrdiff_t column = static_cast<ptrdiff_t>(g) * rows;
            run_transform_with(plan->dim_plans[0], gathered + column, transformed + column, 1,
                               general);
            last_row[k + g] = transformed[column + last];
        }
        scatter_columns(transformed, rows, rows - 1, batch, out + cols + k, cols);
    }
    for (int32_t r = 0; r < rows; ++r) {
        const vorn_fft_complex *const below =
            r == last ? last_row : out + static_cast<ptrdiff_t>(r + 1) * cols;
        run_transform_with(plan->dim_plans[1], below, out + static_cast<ptrdiff_t>(r) * cols, 1,
                           general);
    }
}

}  // namespace

// Two dimensions that fit the scratch as above run so. Otherwise the passes alternate between
// the output and the plan's scratch, starting so that the last pass writes the output: with an
// odd number of dimensions the first pass writes the output (from a copy of the input in scratch
// when the transform is in place), with an even number it writes scratch. Every pass therefore
// runs out of place.
void run_nd_with(vorn_fftnd_plan *plan, const vorn_fft_complex *in, vorn_fft_complex *out,
                 vorn_fft_complex *general) {
    const int32_t dim_count = plan->dim_count;
    const int32_t points = plan->point_count;
    vorn_fft_complex *const scratch = plan->scratch;
    if (dim_count == 0) {
        out[0] = in[0];
        return;
    }

    if (two_dimensions_fit_scratch(plan)) {
        run_two_dimensions_in_out(plan, in, out, general);
        return;
    }

    const vorn_fft_complex *source = in;
    vorn_fft_complex *destination = scratch;
    if (dim_count % 2 != 0) {
        destination = out;
        if (in == out) {
            memcpy(scratch, in, static_cast<size_t>(points) * sizeof(vorn_fft_complex));
            source = scratch;
        }
    }
    for (int32_t i = 0; i < dim_count; ++i) {
        const int32_t length = plan->dim_lengths[i];
        const int32_t stride = points / length;
        run_column_pass(plan->dim_plans[i], source, destination, length, stride, general);
        source = destination;
        destination = destination == scratch ? out : scratch;
    }
}

}  // namespace vornfft

extern "C" {

VORNFFT_API vorn_fftnd_plan *vorn_fftnd_alloc(const int32_t *dim_lengths, int32_t dim_count,
                                              int32_t inverse_flag, void *buffer,
                                              uint32_t *buffer_size) {
    using namespace vornfft;
    int32_t point_count = 0;
    uint32_t need = 0;
    if (!nd_plan_need(dim_lengths, dim_count, &point_count, &need)) return nullptr;
    void *block = obtain_plan_block(need, buffer, buffer_size);
    if (block == nullptr) return nullptr;
    return build_nd_plan(block, dim_lengths, dim_count, point_count, inverse_flag, need);
}

// All or nothing: the general kernel's scratch for every pass is obtained before anything is
// written, so a failure leaves out as it was.
VORNFFT_API void vorn_fftnd(vorn_fftnd_plan *plan, const vorn_fft_complex *in,
                            vorn_fft_complex *out) {
    using namespace vornfft;
    if (plan == nullptr || in == nullptr || out == nullptr) return;
    const general_scratch scratch(nd_largest_general_radix(plan));
    if (scratch.samples() == nullptr) return;
    run_nd_with(plan, in, out, scratch.samples());
}

}  // extern "C"
