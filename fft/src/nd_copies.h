// The data movements of the multi-dimensional transforms, ordered for the cache: values are
// copied bit for bit, never computed.
#ifndef VORNFFT_ND_COPIES_H
#define VORNFFT_ND_COPIES_H

#include <stddef.h>
#include <stdint.h>

#include "vornfft.h"

namespace vornfft {

// Columns gathered per batch by the column passes: four samples fill a 64-byte cache line, so
// every line of the source is read once, whole.
constexpr int32_t kColumnBatch = 4;

// dst[c * dst_row_stride + r] = src[r * src_row_stride + c] for r < rows, c < cols, in square
// tiles so that reads and writes both stay within a few cache lines at a time. The two
// matrices do not overlap.
void transpose_samples(const vorn_fft_complex *src, int32_t rows, int32_t cols,
                       ptrdiff_t src_row_stride, vorn_fft_complex *dst, ptrdiff_t dst_row_stride);

// dst[g * length + j] = src[j * stride + g] for g < count and j < length: `count` neighbouring
// columns of a matrix with rows `stride` samples apart, each laid out contiguously.
void gather_columns(const vorn_fft_complex *src, int32_t length, ptrdiff_t stride, int32_t count,
                    vorn_fft_complex *dst);

// The way back: dst[j * stride + g] = src[g * src_columns + j] for g < count and j < length,
// `count` contiguous columns (src_columns samples apart) written into neighbouring columns of a
// matrix with rows `stride` samples apart, so that every destination line is written whole, once.
void scatter_columns(const vorn_fft_complex *src, ptrdiff_t src_columns, int32_t length,
                     int32_t count, vorn_fft_complex *dst, ptrdiff_t stride);

// Asks the processor to start loading the `bytes` bytes from `p` into its caches, a cache line at
// a time, for a transform that will read them next: a transform reads its input in decimated
// order, which the processor's own prefetching does not foresee. Runs of more than
// kPrefetchedBytes are left alone, since they would not stay in the cache until they are read.
// Only a hint: no value is read or written.
constexpr size_t kPrefetchedBytes = 16384;
void prefetch_bytes(const void *p, size_t bytes);

}  // namespace vornfft

#endif
