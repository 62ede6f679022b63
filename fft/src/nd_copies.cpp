/*
 * Moves complex samples between matrix rows and contiguous columns, and hints coming reads to the
 * processor. A column pass works on a few neighbouring columns at a time, held contiguously, and
 * scatter_columns puts such a batch back into the matrix rows. The functions keep no state and
 * check no pointers or strides, so the caller must supply arrays that cover the given counts; a
 * zero count copies nothing.
 */
#include "nd_copies.h"

namespace vornfft {
namespace {

// 8 x 8 samples: one kilobyte read from 8 rows and written to 8 rows, two cache lines per row.
constexpr int32_t kTile = 8;

}  // namespace

void transpose_samples(const vorn_fft_complex *src, int32_t rows, int32_t cols,
                       ptrdiff_t src_row_stride, vorn_fft_complex *dst, ptrdiff_t dst_row_stride) {
    for (int32_t r0 = 0; r0 < rows; r0 += kTile) {
        // The last tile is cut at the edge: 10 rows give tiles of rows 0 to 7 and 8 to 9.
        const int32_t r1 = rows - r0 < kTile ? rows : r0 + kTile;
        for (int32_t c0 = 0; c0 < cols; c0 += kTile) {
            const int32_t c1 = cols - c0 < kTile ? cols : c0 + kTile;
            // With c outside r, the inner loop writes adjacent samples while its reads step from
            // row to row; the next c reuses the same source lines.
            for (int32_t c = c0; c < c1; ++c) {
                vorn_fft_complex *const column = dst + static_cast<ptrdiff_t>(c) * dst_row_stride;
                for (int32_t r = r0; r < r1; ++r) {
                    column[r] = src[static_cast<ptrdiff_t>(r) * src_row_stride + c];
                }
            }
        }
    }
}

void gather_columns(const vorn_fft_complex *src, int32_t length, ptrdiff_t stride, int32_t count,
                    vorn_fft_complex *dst) {
    if (count == 4) {
        // The usual case, unrolled: four reads from one cache line, four sequential writes.
        vorn_fft_complex *const d0 = dst;
        vorn_fft_complex *const d1 = d0 + length;
        vorn_fft_complex *const d2 = d1 + length;
        vorn_fft_complex *const d3 = d2 + length;
        for (int32_t j = 0; j < length; ++j) {
            const vorn_fft_complex *const row = src + static_cast<ptrdiff_t>(j) * stride;
            d0[j] = row[0];
            d1[j] = row[1];
            d2[j] = row[2];
            d3[j] = row[3];
        }
        return;
    }
    // Takes any other count, such as the last batch when 9 columns go as 4, 4 and 1.
    for (int32_t j = 0; j < length; ++j) {
        const vorn_fft_complex *const row = src + static_cast<ptrdiff_t>(j) * stride;
        // The cast widens g first; g * length would otherwise be a 32-bit product.
        for (int32_t g = 0; g < count; ++g) dst[static_cast<ptrdiff_t>(g) * length + j] = row[g];
    }
}

void scatter_columns(const vorn_fft_complex *src, ptrdiff_t src_columns, int32_t length,
                     int32_t count, vorn_fft_complex *dst, ptrdiff_t stride) {
    if (count == 4) {
        // The usual case, unrolled: four sequential reads, four writes into one cache line.
        const vorn_fft_complex *const s0 = src;
        // Column starts lie src_columns apart, which may exceed length; samples between columns
        // are not read.
        const vorn_fft_complex *const s1 = s0 + src_columns;
        const vorn_fft_complex *const s2 = s1 + src_columns;
        const vorn_fft_complex *const s3 = s2 + src_columns;
        for (int32_t j = 0; j < length; ++j) {
            vorn_fft_complex *const row = dst + static_cast<ptrdiff_t>(j) * stride;
            row[0] = s0[j];
            row[1] = s1[j];
            row[2] = s2[j];
            row[3] = s3[j];
        }
        return;
    }
    for (int32_t j = 0; j < length; ++j) {
        vorn_fft_complex *const row = dst + static_cast<ptrdiff_t>(j) * stride;
        for (int32_t g = 0; g < count; ++g) row[g] = src[g * src_columns + j];
    }
}

void prefetch_bytes(const void *p, size_t bytes) {
    // A run of exactly kPrefetchedBytes is still hinted, as 256 steps of 64 bytes.
    if (bytes > kPrefetchedBytes) return;
    const char *const start = static_cast<const char *>(p);
    for (size_t offset = 0; offset < bytes; offset += 64) __builtin_prefetch(start + offset);
}

}  // namespace vornfft
