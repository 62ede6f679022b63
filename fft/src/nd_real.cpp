// Multi-dimensional real transforms: a real-input transform along every row of the last
// dimension and a multi-dimensional complex transform along every column of half-spectrum bins,
// joined by transposing copies through the plan's scratch.
#include <stddef.h>
#include <string.h>

#include "execute.h"
#include "nd_copies.h"
#include "nd_layout.h"

namespace vornfft {
namespace {

struct nd_real_sizes {
    int32_t real_length;   // R, the last length
    int32_t outer_count;   // O, the product of the other lengths
    uint32_t row_need;     // the real-input plan's memory need
    uint32_t outer_need;   // the outer complex plan's memory need
    uint32_t need;         // the whole block's
};

// False when the dimensions are not supported: fewer than one, a last length that is odd or
// below 2 or too large for a real-input plan, another length below 1, or a need that does not
// fit the 32-bit byte count.
bool nd_real_plan_need(const int32_t *lengths, int32_t dim_count, int32_t inverse_flag,
                       nd_real_sizes *sizes) {
    if (dim_count < 1 || lengths == nullptr) return false;
    const int32_t real_length = lengths[dim_count - 1];
    uint32_t row_need = 0;
    if (vorn_fftr_alloc(real_length, inverse_flag, nullptr, &row_need) != nullptr ||
        row_need == 0) {
        return false;
    }
    int32_t outer_count = 0;
    uint32_t outer_need = 0;
    if (!nd_plan_need(lengths, dim_count - 1, &outer_count, &outer_need)) return false;

    const uint64_t row_values = static_cast<uint64_t>(real_length) + 2u;   // 2 * B
    const uint64_t outer_values = 2u * static_cast<uint64_t>(outer_count);  // 2 * O
    const uint64_t scratch_bytes =
        8u * (row_values * static_cast<uint64_t>(outer_count) +
              (outer_values > row_values ? outer_values : row_values));
    const uint64_t total = kNdRealPlanHeaderBytes + static_cast<uint64_t>(row_need) +
                           outer_need + scratch_bytes;
    if (!fits_byte_count(total)) return false;
    *sizes = nd_real_sizes{real_length, outer_count, row_need, outer_need,
                           static_cast<uint32_t>(total)};
    return true;
}

// Bins kept along the last dimension, and the length of the row buffer t1 in front of the
// bin-major buffer t2 in the scratch.
inline int32_t bin_count(const vorn_fftndr_plan *plan) { return plan->real_len / 2 + 1; }
inline int32_t row_buffer_length(const vorn_fftndr_plan *plan) {
    const int32_t bins = bin_count(plan);
    return bins > plan->outer_count ? bins : plan->outer_count;
}

// With a single outer dimension the outer transform of a bin column is one complex transform,
// which can read the column where it lies, B samples apart, unless that distance is a multiple
// of 4 KiB, where every sample of a column would fall into the same few cache sets.
inline bool columns_read_in_place(const vorn_fftndr_plan *plan) {
    return plan->outer_plan->dim_count == 1 && bin_count(plan) % 256 != 0;
}

// Column k of src (length samples, `stride` apart) transformed into column k of dst, for
// k < count: kColumnBatch columns at a time, each read in place into its own column of `room`
// (kColumnBatch * length samples; the batch shares the source lines while they are in the
// cache), then the batch scattered into dst, every destination line written once whole instead
// of one sample at a time. src and dst may be the same matrix: a batch is read whole before it is
// written back. The transforms see the same values either way, so the results are the same bits.
void transform_columns_through(const vorn_fft_plan *column_plan, const vorn_fft_complex *src,
                               vorn_fft_complex *dst, int32_t length, int32_t count,
                               int32_t stride, vorn_fft_complex *room,
                               vorn_fft_complex *general) {
    for (int32_t k = 0; k < count; k += kColumnBatch) {
        const int32_t batch = count - k < kColumnBatch ? count - k : kColumnBatch;
        for (int32_t g = 0; g < batch; ++g) {
            run_transform_with(column_plan, src + k + g,
                               room + static_cast<ptrdiff_t>(g) * length, stride, general);
        }
        scatter_columns(room, length, length, batch, dst + k, stride);
    }
}

// Whether the bin columns of a transform with the arrays at `time` and `freq` go through a room
// of kColumnBatch columns: with columns read in place, the arrays apart, and more bins than a
// batch, so that t2 (O * B samples) has the room forward and the real samples (O * (B - 1)
// complex values) have it inverse.
inline bool columns_through_room(const vorn_fftndr_plan *plan, const void *time,
                                 const void *freq) {
    const size_t time_bytes = static_cast<size_t>(plan->real_len) *
                              static_cast<size_t>(plan->outer_count) * sizeof(double);
    const size_t freq_bytes = static_cast<size_t>(bin_count(plan)) *
                              static_cast<size_t>(plan->outer_count) * sizeof(vorn_fft_complex);
    return columns_read_in_place(plan) && bin_count(plan) > kColumnBatch &&
           arrays_apart(time, time_bytes, freq, freq_bytes);
}

// The largest radix that the general kernel serves in the row transforms or the outer ones.
int32_t nd_real_largest_general_radix(const vorn_fftndr_plan *plan) {
    const int32_t row = largest_general_radix(plan->row_plan->half_plan);
    const int32_t outer = nd_largest_general_radix(plan->outer_plan);
    return row > outer ? row : outer;
}

}  // namespace
}  // namespace vornfft

extern "C" {

VORNFFT_API vorn_fftndr_plan *vorn_fftndr_alloc(const int32_t *dim_lengths, int32_t dim_count,
                                                int32_t inverse_flag, void *buffer,
                                                uint32_t *buffer_size) {
    using namespace vornfft;
    nd_real_sizes sizes;
    if (!nd_real_plan_need(dim_lengths, dim_count, inverse_flag, &sizes)) return nullptr;
    void *block = obtain_plan_block(sizes.need, buffer, buffer_size);
    if (block == nullptr) return nullptr;

    // The whole block starts zeroed, the scratch included, whoever supplied the memory.
    memset(block, 0, sizes.need);
    unsigned char *const start = static_cast<unsigned char *>(block);
    vorn_fftndr_plan *plan = static_cast<vorn_fftndr_plan *>(block);
    plan->real_len = sizes.real_length;
    plan->outer_count = sizes.outer_count;
    uint32_t row_need = sizes.row_need;
    plan->row_plan = vorn_fftr_alloc(sizes.real_length, inverse_flag,
                                     start + kNdRealPlanHeaderBytes, &row_need);
    unsigned char *const outer = start + kNdRealPlanHeaderBytes + sizes.row_need;
    plan->outer_plan = build_nd_plan(outer, dim_lengths, dim_count - 1, sizes.outer_count,
                                     inverse_flag, sizes.outer_need);
    plan->scratch = reinterpret_cast<vorn_fft_complex *>(outer + sizes.outer_need);
    return plan;
}

// Rows first, then the outer transforms of every bin column. Each row's half spectrum is
// written contiguously into the bin-major buffer t2 (as a row-major matrix of O rows of B bins),
// or, with one outer dimension and time and freq apart, into freq itself, whose bin columns are
// then transformed where they lie, four at a time through t2 and back into their places. With
// one outer dimension otherwise, each bin column is transformed straight from t2, B
// samples apart, through t1 into its column of freq. With more, the columns are laid out bin by
// bin in freq, which is free once every row has been read, by a tiled transpose, transformed into
// t2 and turned around into freq by another. Every value goes through the same row and outer
// transforms as when copied element by element; only the order of the copies changes, so the
// results are the same bits. All input is read before any output is written, so time and freq
// may share memory. Both directions obtain the general kernel's scratch for all their row and
// outer transforms before they write anything, so a failure leaves the output as it was.
VORNFFT_API void vorn_fftndr(vorn_fftndr_plan *plan, const double *time, vorn_fft_complex *freq) {
    using namespace vornfft;
    if (plan == nullptr || time == nullptr || freq == nullptr) return;
    // A plan made for the other direction writes nothing, like the real-input transform.
    if (plan->row_plan->half_plan->inverse_flag != 0) return;
    const general_scratch general(nd_real_largest_general_radix(plan));
    if (general.samples() == nullptr) return;
    const int32_t real_length = plan->real_len;
    const int32_t outer_count = plan->outer_count;
    const int32_t bins = bin_count(plan);
    vorn_fft_complex *const t1 = plan->scratch;
    vorn_fft_complex *const t2 = t1 + row_buffer_length(plan);

    const size_t row_bytes = static_cast<size_t>(real_length) * sizeof(double);
    const bool through_room = columns_through_room(plan, time, freq);
    // Apart, the rows' bins go straight into freq and the columns are transformed there.
    vorn_fft_complex *const row_bins = through_room ? freq : t2;
    for (int32_t i = 0; i < outer_count; ++i) {
        const double *const row = time + static_cast<ptrdiff_t>(i) * real_length;
        if (i + 1 < outer_count) prefetch_bytes(row + real_length, row_bytes);
        real_forward_with(plan->row_plan, row, row_bins + static_cast<ptrdiff_t>(i) * bins,
                          general.samples());
    }
    if (through_room) {
        transform_columns_through(plan->outer_plan->dim_plans[0], freq, freq, outer_count, bins,
                                  bins, t2, general.samples());
        return;
    }
    if (columns_read_in_place(plan)) {
        const vorn_fft_plan *const column_plan = plan->outer_plan->dim_plans[0];
        for (int32_t k = 0; k < bins; ++k) {
            run_transform_with(column_plan, t2 + k, t1, bins, general.samples());
            for (int32_t i = 0; i < outer_count; ++i) {
                freq[k + static_cast<ptrdiff_t>(i) * bins] = t1[i];
            }
        }
        return;
    }
    // freq[k * O + i] = row i's bin k: every column of bins contiguous.
    transpose_samples(t2, outer_count, bins, bins, freq, outer_count);
    for (int32_t k = 0; k < bins; ++k) {
        const ptrdiff_t column = static_cast<ptrdiff_t>(k) * outer_count;
        run_nd_with(plan->outer_plan, freq + column, t2 + column, general.samples());
    }
    transpose_samples(t2, bins, outer_count, outer_count, freq, bins);
}

// The forward steps backwards. With one outer dimension, each bin column is transformed straight
// from freq, B samples apart, into the same column of t2, which then holds O rows of B bins (four
// columns at a time through the room of the real samples when time and freq lie apart, else one at
// a time through t1); each row is transformed from there into its real samples. With more, the bin
// columns of freq are laid out contiguously in t2 by a tiled transpose and each one transformed
// through t1 back into its place; then, freq being consumed, bins 0 ... B - 2 of every row are laid
// out row by row in time (O rows of B - 1 complex values, which is exactly its size), and each row,
// completed by its last bin, is gathered into t1 and transformed back into its real samples, over
// the row it came from.
VORNFFT_API void vorn_fftndri(vorn_fftndr_plan *plan, const vorn_fft_complex *freq, double *time) {
    using namespace vornfft;
    if (plan == nullptr || freq == nullptr || time == nullptr) return;
    if (plan->row_plan->half_plan->inverse_flag == 0) return;
    const general_scratch general(nd_real_largest_general_radix(plan));
    if (general.samples() == nullptr) return;
    const int32_t real_length = plan->real_len;
    const int32_t outer_count = plan->outer_count;
    const int32_t bins = bin_count(plan);
    vorn_fft_complex *const t1 = plan->scratch;
    vorn_fft_complex *const t2 = t1 + row_buffer_length(plan);

    if (columns_through_room(plan, time, freq)) {
        transform_columns_through(plan->outer_plan->dim_plans[0], freq, t2, outer_count, bins,
                                  bins, reinterpret_cast<vorn_fft_complex *>(time),
                                  general.samples());
        for (int32_t i = 0; i < outer_count; ++i) {
            real_inverse_with(plan->row_plan, t2 + static_cast<ptrdiff_t>(i) * bins,
                              time + static_cast<ptrdiff_t>(i) * real_length, general.samples());
        }
        return;
    }
    if (columns_read_in_place(plan)) {
        const vorn_fft_plan *const column_plan = plan->outer_plan->dim_plans[0];
        for (int32_t k = 0; k < bins; ++k) {
            run_transform_with(column_plan, freq + k, t1, bins, general.samples());
            for (int32_t i = 0; i < outer_count; ++i) {
                t2[k + static_cast<ptrdiff_t>(i) * bins] = t1[i];
            }
        }
        for (int32_t i = 0; i < outer_count; ++i) {
            real_inverse_with(plan->row_plan, t2 + static_cast<ptrdiff_t>(i) * bins,
                              time + static_cast<ptrdiff_t>(i) * real_length, general.samples());
        }
        return;
    }
    transpose_samples(freq, outer_count, bins, bins, t2, outer_count);
    for (int32_t k = 0; k < bins; ++k) {
        vorn_fft_complex *const column = t2 + static_cast<ptrdiff_t>(k) * outer_count;
        run_nd_with(plan->outer_plan, column, t1, general.samples());
        memcpy(column, t1, static_cast<size_t>(outer_count) * sizeof(vorn_fft_complex));
    }
    const int32_t low_bins = bins - 1;  // R / 2, the complex values of one real row
    vorn_fft_complex *const rows = reinterpret_cast<vorn_fft_complex *>(time);
    transpose_samples(t2, low_bins, outer_count, outer_count, rows, low_bins);
    const vorn_fft_complex *const last_bin = t2 + static_cast<ptrdiff_t>(low_bins) * outer_count;
    for (int32_t i = 0; i < outer_count; ++i) {
        vorn_fft_complex *const row = rows + static_cast<ptrdiff_t>(i) * low_bins;
        memcpy(t1, row, static_cast<size_t>(low_bins) * sizeof(vorn_fft_complex));
        t1[low_bins] = last_bin[i];
        real_inverse_with(plan->row_plan, t1, time + static_cast<ptrdiff_t>(i) * real_length,
                          general.samples());
    }
}

}  // extern "C"
