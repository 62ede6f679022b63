/** @file vornfft.h
 * vornfft.h: double-precision fast Fourier transforms.
 *
 * Complex transforms of any length (mixed radix: dedicated kernels for the factors 2, 3, 4 and 5,
 * a general kernel for every other factor), real-input transforms of even length,
 * multi-dimensional complex and real transforms, and a process-wide cache of complex plans.
 *
 * @par Conventions
 *   - A forward transform computes X[k] = sum over n of x[n] * exp(-2*pi*i*n*k/N); an inverse
 *     transform uses exp(+2*pi*i*n*k/N). Nothing is scaled: a forward transform followed by an
 *     inverse one returns N times the input.
 *   - Lengths are signed 32-bit; byte counts are unsigned 32-bit.
 *   - All arithmetic is IEEE double, every product and sum rounded on its own (no fused
 *     multiply-add), and every twiddle factor is its cosine and sine correctly rounded, computed
 *     by the library itself: the same call with the same input gives the same output bytes on
 *     every CPU, operating system and architecture the library supports.
 *   - Failures are reported by a null result; transforms return nothing. The only environment variable
 *     read is VORNFFT_MAX_ISA (below). The only global state is the plan cache (vfc_fft, vfc_ifft, vfc_cleanup), and
 *     the only message is the layout self-check of vorn_fftnd_alloc, which never prints unless
 *     the library itself is broken.
 *
 * @par The sizing protocol (every plan constructor below)
 *   A constructor takes a buffer and a pointer to a byte count, both optional.
 *   - byte-count pointer null: the plan is one block from the C runtime's heap (the buffer is
 *     ignored), on a 64-byte boundary except on Windows; the caller releases it with one free().
 *   - byte-count pointer given: the plan is built in the buffer when the buffer is not null and
 *     *byte_count is at least the plan's memory need; otherwise nothing is built and the result
 *     is null. In both cases the memory need is then written to *byte_count. A call with a null
 *     buffer is therefore a size query. A plan in a caller's buffer needs no release; the buffer
 *     must stay untouched while the plan is in use and must be aligned for doubles.
 *   - Lengths outside the supported range build nothing: the result is null and *byte_count is
 *     left as it was.
 *
 * @par Threads
 *   A finished complex plan is only read: any number of threads may run transforms with one
 *   complex plan at once. Real-input and multi-dimensional plans hold a scratch area that every
 *   transform writes, so each such plan runs one transform at a time (different plans on
 *   different threads are fine). vfc_fft and vfc_ifft may be called from any number of threads
 *   at once (the plan cache is lock-free); only vfc_cleanup must not overlap any other cache
 *   call.
 *
 * @par What a length costs
 *   A transform of N points splits N into its prime factors and does work in proportion to N
 *   times their sum (each factor counted as often as it divides N). Lengths made of the factors
 *   2, 3 and 5 cost on the order of N * log(N); a length with a large prime factor p costs about
 *   N * p operations, and a prime length N about N * N, because the prime is one stage of its
 *   own. For data of an awkward length, pad with zeros to vorn_fft_next_fast_size(N), the next
 *   length of factors 2, 3 and 5, when the exact length does not matter (the bins then stand for
 *   other frequencies). Measured on an AMD EPYC with AVX-512 (the README has the times): 1009
 *   points, a prime, take about 110 times as long as 1024, and 4099 about 280 times as long as
 *   4320.
 *
 * @par Instruction sets and VORNFFT_MAX_ISA
 *   On x86 a transform runs on the widest of the library's SSE2, AVX2 and AVX-512 code paths that
 *   the processor and operating system support; on 64-bit ARM on its NEON path; elsewhere on
 *   plain C++. Every path gives the same bytes. The environment variable VORNFFT_MAX_ISA caps
 *   the choice: "plain", "sse2", "avx2", "avx512" or "neon", in any case, selects the widest
 *   path the processor has whose registers are not wider than the named one's (64 bits for
 *   plain, 128 for sse2 and neon, 256 for avx2, 512 for avx512; so "neon" on x86 means SSE2,
 *   and "sse2" on 64-bit ARM means NEON). Any other value, an empty one included, is ignored
 *   and the automatic choice stands. The variable is read once, on the first transform of the
 *   process; changing it later has no effect. Since the output does not change, the cap
 *   changes only speed.
 *
 * @par Memory during a transform
 *   A transform takes at most 32 KiB of the calling thread's stack (split twiddles for the
 *   stages it runs many times, and room to run several small sub-transforms at once). Heap
 *   memory is taken only where a function below says so, and released before it returns.
 */
#ifndef VORNFFT_H
#define VORNFFT_H

#include <stdint.h>

/* VORNFFT_API marks the exported functions. VORNFFT_STATIC (defined by whoever compiles the
 * sources into a static library) leaves them undecorated. */
#if defined(VORNFFT_STATIC)
#  define VORNFFT_API
#elif defined(_WIN32)
#  if defined(VORNFFT_BUILDING)
#    define VORNFFT_API __declspec(dllexport)
#  else
#    define VORNFFT_API __declspec(dllimport)
#  endif
#else
#  define VORNFFT_API __attribute__((visibility("default")))
#endif

/* Marks the trailing twiddle table, an array of unstated size, as an accepted extension in C++
 * and in pedantic builds. */
#if defined(__GNUC__) || defined(__clang__)
#  define VORNFFT_TRAILING_ARRAY __extension__
#else
#  define VORNFFT_TRAILING_ARRAY
#endif
#if defined(_MSC_VER)
#  pragma warning(push)
#  pragma warning(disable : 4200)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---------------------------------------------------------------------------------------------
 * Types
 * ------------------------------------------------------------------------------------------- */

/** One complex sample. Arrays of samples are contiguous: re, im, re, im, ... */
typedef struct vorn_fft_complex {
    double re; /**< Real part. */
    double im; /**< Imaginary part. */
} vorn_fft_complex;

/** The most stage entries a complex plan has room for (no positive 32-bit length needs more
 * than 19). */
#define VORN_FFT_MAX_STAGES 32

/** One stage of a complex plan: it combines `radix` sub-transforms of `sub_length` points each. */
typedef struct vorn_fft_stage {
    int32_t radix;      /**< Number of sub-transforms the stage combines. */
    int32_t sub_length; /**< Points in each sub-transform; 1 at the last stage. */
} vorn_fft_stage;

/** A complex transform plan: one contiguous block of 264 + 16 * length bytes.
 *
 *      length         number of complex points, as given
 *      inverse_flag   0 for a forward plan, any other value (stored as given) for an inverse plan
 *      stages         the stage list, outermost stage first; the last filled entry is the only one
 *                     with sub_length 1, and the entries after it are not written
 *      twiddle_table  `length` entries: entry k is (cos, sin) of -2*pi*k/length for a forward plan
 *                     and of +2*pi*k/length for an inverse plan, each correctly rounded; the
 *                     phase is (k * -6.283185307179586) / length in double arithmetic, times -1.0
 *                     for an inverse plan
 *
 * The layout is documented so that plans can be placed in caller memory; callers never need to
 * read or write the fields. A finished plan holds no pointers and never changes. */
typedef struct vorn_fft_plan {
    int32_t length;                             /**< Number of complex points. */
    int32_t inverse_flag;                       /**< 0: forward; otherwise inverse, as given. */
    vorn_fft_stage stages[VORN_FFT_MAX_STAGES]; /**< The stage list, outermost first. */
    VORNFFT_TRAILING_ARRAY vorn_fft_complex twiddle_table[]; /**< `length` twiddle factors. */
} vorn_fft_plan;

/** A real-input plan of real length N = 2 * m: a header of three pointers followed, in the same
 * block, by the data they point to:
 *
 *      header      the three pointers, rounded up to a multiple of 8 bytes so that every double
 *                  behind it is 8-byte aligned on every target (24 bytes on 64-bit targets, 16 on
 *                  32-bit ones)
 *      half_plan   the complex plan of length m (264 + 16 * m bytes); its inverse_flag is the real
 *                  plan's direction
 *      scratch     m complex values of working storage, overwritten by every transform
 *      split_twiddles  floor(m / 2) complex values, fixed at creation: value k - 1 is (cos, sin)
 *                  of (k / m + 0.5) * -3.141592653589793 in double arithmetic (times -1.0 for an
 *                  inverse plan), each correctly rounded
 *
 * Memory need: header + (264 + 16 * m) + 16 * floor(3 * m / 2) bytes. Callers never need to read
 * or write the fields. */
typedef struct vorn_fftr_plan {
    vorn_fft_plan *half_plan;         /**< The complex plan of length m. */
    vorn_fft_complex *scratch;        /**< m complex values of working storage. */
    vorn_fft_complex *split_twiddles; /**< floor(m / 2) complex values, fixed at creation. */
} vorn_fftr_plan;

/** A multi-dimensional complex plan over n dimensions of lengths L0 ... L(n-1) with P points (their
 * product; 1 when n is 0). One block whose pieces each start a multiple of 8 bytes from its
 * start, so that every double in it is 8-byte aligned on every target:
 *
 *      header       these fields, rounded up to a multiple of 8 bytes (32 bytes on 64-bit targets,
 *                   24 on 32-bit ones)
 *      dim_plans    n pointers, entry i to the complex plan of dimension i
 *      dim_lengths  a copy of the n lengths; the two arrays together are rounded up to a multiple
 *                   of 8 bytes
 *      scratch      P complex values of working storage, overwritten by every transform
 *      the complex plan of dimension 0 (264 + 16 * L0 bytes), then of dimension 1, and so on
 *
 * Memory need: header + round_up_8(n * (pointer size + 4)) + 16 * P + the sum over the
 * dimensions of (264 + 16 * Li) bytes. Callers never need to read or write the fields. */
typedef struct vorn_fftnd_plan {
    int32_t point_count;        /**< P, the number of points. */
    int32_t dim_count;          /**< n, the number of dimensions. */
    int32_t *dim_lengths;       /**< The copy of the n lengths. */
    vorn_fft_plan **dim_plans;  /**< The complex plan of each dimension. */
    vorn_fft_complex *scratch;  /**< P complex values of working storage. */
} vorn_fftnd_plan;

/** A multi-dimensional real plan for dimensions whose last length R is even; B = R/2 + 1 bins are
 * kept along the last dimension and O is the product of the other lengths (1 for a single
 * dimension). One block, each piece a multiple of 8 bytes from its start:
 *
 *      header      these fields, rounded up to a multiple of 8 bytes
 *      row_plan    the real-input plan of length R, run on every row (its memory need)
 *      outer_plan  the multi-dimensional complex plan over the other dimensions, in the caller's
 *                  order, run on every column of bins (its memory need)
 *      scratch     a row buffer of max(B, O) complex values followed by a bin-major buffer of
 *                  B * O complex values: 8 * ((R + 2) * O + max(2 * O, R + 2)) bytes
 *
 * Memory need: the sum of the four. Callers never need to read or write the fields. */
typedef struct vorn_fftndr_plan {
    int32_t real_len;            /**< R, the even length of the last dimension. */
    int32_t outer_count;         /**< O, the product of the other lengths. */
    vorn_fftr_plan *row_plan;    /**< The real-input plan of length R. */
    vorn_fftnd_plan *outer_plan; /**< The complex plan over the other dimensions. */
    vorn_fft_complex *scratch;   /**< The row buffer, then the bin-major buffer. */
} vorn_fftndr_plan;

/* ---------------------------------------------------------------------------------------------
 * Complex plans
 * ------------------------------------------------------------------------------------------- */

/** Builds a complex plan of `length` points for one direction (inverse_flag 0: forward, any
 * other value: inverse, stored as given), following the sizing protocol above with a memory need
 * of 264 + 16 * length bytes.
 *
 * Valid lengths: 1 to 268435439 (the largest length whose memory need fits a 32-bit byte count).
 * Other lengths build nothing: the result is null and *buffer_size is not touched.
 *
 * Returns the plan (for a caller's buffer, the buffer's address), or null when nothing was built:
 * an unsupported length, a size query, a buffer that is null or too small, or malloc failure.
 * Safe to call from any thread; it touches only the plan's block and *buffer_size. */
VORNFFT_API vorn_fft_plan *vorn_fft_alloc(int32_t length, int32_t inverse_flag, void *buffer,
                                          uint32_t *buffer_size);

/** Returns the smallest integer that is at least n and has no prime factors other than 2, 3 and 5:
 * a length that transforms fast, to pad data to (see "What a length costs" above). For n <= 0 it
 * returns 1, the smallest such length. When no such integer fits a signed 32-bit value (n above
 * 2125764000) it returns 0. Keeps no state: any thread, any time. */
VORNFFT_API int32_t vorn_fft_next_fast_size(int32_t n);

/** Does nothing: the library keeps no global state for complex plans. Plans are released by
 * their owners (free() for a plan that vorn_fft_alloc allocated). Any thread, any time. */
VORNFFT_API void vorn_fft_cleanup(void);

/* ---------------------------------------------------------------------------------------------
 * Complex transforms
 * ------------------------------------------------------------------------------------------- */

/** Runs the complex transform of `plan` on the plan->length samples at in[0], in[input_stride],
 * in[2 * input_stride], ... and writes plan->length samples contiguously to out, bin 0 first.
 *
 * in and out are either the same address (in place) or must not overlap at all. In place, the
 * transform works through a temporary buffer of length samples from malloc.
 *
 * All or nothing: the memory a transform needs (the in-place buffer; scratch for factors other
 * than 2, 3, 4 and 5 above 32) is obtained before anything is written, so when it cannot be had
 * the call returns and out is left exactly as it was. Lengths with a prime factor above 32 may
 * also ask for a copy of their twiddles while they run, and without it give the same result.
 * Out of place, a length with no prime factor above 32 allocates nothing. A null plan, in or
 * out does nothing. input_stride is used as given, 0 and negative values included: the caller
 * makes sure that every position in[n * input_stride] for n below plan->length is readable.
 *
 * The plan is only read: any number of threads may transform with one plan at the same time,
 * each into its own output. */
VORNFFT_API void vorn_fft_stride(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                                 vorn_fft_complex *out, int32_t input_stride);

/** Exactly vorn_fft_stride(plan, in, out, 1). */
VORNFFT_API void vorn_fft(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                          vorn_fft_complex *out);

/* ---------------------------------------------------------------------------------------------
 * Real-input transforms
 * ------------------------------------------------------------------------------------------- */

/** Builds a real-input plan for N real samples (N even) and one direction (inverse_flag 0:
 * forward, for vorn_fftr; any other value: inverse, for vorn_fftri), following the sizing
 * protocol above with the memory need given at vorn_fftr_plan.
 *
 * Valid lengths: even N from 2 to 214748350 (the largest whose memory need fits a 32-bit byte
 * count). Odd, non-positive or larger N build nothing: the result is null and *buffer_size is
 * not touched. Returns the plan, or null when nothing was built. One free() releases a plan
 * that the library allocated, its half-length complex plan included. Safe to call from any
 * thread; it touches only the plan's block and *buffer_size. */
VORNFFT_API vorn_fftr_plan *vorn_fftr_alloc(int32_t N, int32_t inverse_flag, void *buffer,
                                            uint32_t *buffer_size);

/** Forward real transform: reads the N real samples in `time` and writes bins 0 to N/2 of their
 * spectrum (N/2 + 1 complex values) to `freq`; bins 0 and N/2 have an imaginary part of 0.0.
 * time and freq may be the same memory (sized for N/2 + 1 complex values): the whole input is
 * consumed before the output is written. With an inverse plan, or a null argument, the call
 * writes nothing. All or nothing: when memory the transform needs cannot be had, freq is left
 * as it was. Writes the plan's scratch: one transform per plan at a time. */
VORNFFT_API void vorn_fftr(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq);

/** Inverse real transform: reads bins 0 to N/2 in `freq` (the imaginary parts of bins 0 and N/2
 * are ignored) and writes N real samples to `time`; vorn_fftri of vorn_fftr's output returns N
 * times the input. freq and time may be the same memory. With a forward plan, or a null
 * argument, the call writes nothing. All or nothing, and one transform per plan at a time, as
 * for vorn_fftr. */
VORNFFT_API void vorn_fftri(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time);

/* ---------------------------------------------------------------------------------------------
 * Multi-dimensional complex transforms
 *
 * Arrays are row-major, the last dimension varying fastest: element (a0, a1, ..., a(n-1)) of
 * dimensions L0 ... L(n-1) is at index ((a0 * L1 + a1) * L2 + ...) * L(n-1) + a(n-1).
 * ------------------------------------------------------------------------------------------- */

/** Builds a plan for arrays of dim_count dimensions with the lengths dim_lengths[0 ...
 * dim_count - 1], for one direction (inverse_flag 0: forward, any other value: inverse),
 * following the sizing protocol above with the memory need given at vorn_fftnd_plan. The lengths
 * are copied; the caller's array is not kept.
 *
 * Valid input: dim_count >= 0 (0 dimensions make a plan of a single point); dim_lengths may be
 * null only when dim_count is 0; every length at least 1; at most INT32_MAX points; a memory need
 * that fits a 32-bit byte count. Anything else builds nothing: the result is null and
 * *buffer_size is not touched.
 *
 * Returns the plan, or null when nothing was built. One free() releases a plan that the library
 * allocated, with all its dimension plans. While building, the plan checks its layout against
 * the memory need it reported; a mismatch, which only a defect of the library can cause, writes
 * a message to standard error and the plan is returned as built. Safe to call from any thread. */
VORNFFT_API vorn_fftnd_plan *vorn_fftnd_alloc(const int32_t *dim_lengths, int32_t dim_count,
                                              int32_t inverse_flag, void *buffer,
                                              uint32_t *buffer_size);

/** Transforms the P complex values of `in` into `out`, in the same layout: out at index
 * ((k0 * L1 + k1) * ...) * L(n-1) + k(n-1) receives the sum over all positions a of
 * in[a] * exp(-+2*pi*i * (k0*a0/L0 + ... + k(n-1)*a(n-1)/L(n-1))), minus for a forward plan and
 * plus for an inverse one. Nothing is scaled: forward then inverse returns P times the input.
 * Zero dimensions copy the single value.
 *
 * in and out may be the same array; otherwise they must not overlap. The transform runs one pass
 * per dimension, a one-dimensional transform of every column, through out and the plan's
 * scratch. All or nothing: the memory the passes need (scratch for lengths with a prime
 * factor above 32; nothing otherwise) is obtained once, before anything is written, so when it
 * cannot be had the call returns and out is left exactly as it was (in place, the input too). A
 * null argument does nothing. Writes the plan's scratch: one transform per plan at a time. */
VORNFFT_API void vorn_fftnd(vorn_fftnd_plan *plan, const vorn_fft_complex *in,
                            vorn_fft_complex *out);

/* ---------------------------------------------------------------------------------------------
 * Multi-dimensional real transforms
 *
 * The real side is O rows of R doubles (row-major over all dimensions); the complex side is O
 * rows of B = R/2 + 1 complex values, the value of outer position i (the row-major index over
 * the first n - 1 dimensions) and bin k of the last dimension at index i * B + k.
 * ------------------------------------------------------------------------------------------- */

/** Builds a plan for real arrays of dim_count dimensions with the lengths dim_lengths[0 ...
 * dim_count - 1], for one direction (inverse_flag 0: forward, for vorn_fftndr; any other value:
 * inverse, for vorn_fftndri), following the sizing protocol above with the memory need given at
 * vorn_fftndr_plan. The whole block, a caller's buffer included, is zeroed before the plan is
 * built in it.
 *
 * Valid input: dim_count >= 1 and dim_lengths not null; a last length that is even, from 2 to
 * 214748350; every other length at least 1 with a product of at most INT32_MAX; a memory need
 * that fits a 32-bit byte count. Anything else builds nothing: the result is null and
 * *buffer_size is not touched. Returns the plan, or null when nothing was built; one free()
 * releases a plan that the library allocated, its sub-plans included. Any thread. */
VORNFFT_API vorn_fftndr_plan *vorn_fftndr_alloc(const int32_t *dim_lengths, int32_t dim_count,
                                                int32_t inverse_flag, void *buffer,
                                                uint32_t *buffer_size);

/** Forward transform: reads the O * R real samples of `time` and writes the O * B complex values
 * of `freq`: at i * B + k the sum over all positions a of
 * time[a] * exp(-2*pi*i * (k0*a0/L0 + ... + k(n-2)*a(n-2)/L(n-2) + k*a(n-1)/R)), where
 * (k0 ... k(n-2)) is outer position i. Nothing is scaled.
 *
 * time and freq may be the same memory (sized for O * B complex values): all input is read into
 * the scratch before any output is written. With an inverse plan the call writes nothing; a null
 * argument does nothing. All or nothing: the memory the row and outer transforms need (scratch
 * for lengths with a prime factor above 32; nothing otherwise) is obtained once, before anything
 * is written, so when it cannot be had the call returns and freq is left exactly as it was.
 * Writes the plan's scratch: one transform per plan at a time. */
VORNFFT_API void vorn_fftndr(vorn_fftndr_plan *plan, const double *time, vorn_fft_complex *freq);

/** Inverse transform: reads the O * B complex values of `freq` and writes O * R real samples to
 * `time`; vorn_fftndri of vorn_fftndr's output returns O * R times the input. Along the last
 * dimension the imaginary parts of bins 0 and R/2 are ignored, after the outer transforms. freq
 * and time may be the same memory. With a forward plan the call writes nothing. All or nothing
 * when memory cannot be had (time is then left exactly as it was), null arguments and threads as
 * for vorn_fftndr. */
VORNFFT_API void vorn_fftndri(vorn_fftndr_plan *plan, const vorn_fft_complex *freq, double *time);

/* ---------------------------------------------------------------------------------------------
 * Plan cache
 * ------------------------------------------------------------------------------------------- */

/** Runs the forward complex transform of `length` points from `in` to `out`, exactly as
 * vorn_fft with a forward plan of that length. The plan comes from a process-wide cache: it is
 * built on the first use of the length and kept until vfc_cleanup. in and out may be the same
 * array; otherwise they must not overlap.
 *
 * When no plan can be had (a length below 1 or above 268435439, or no memory for a new plan)
 * the call returns with out untouched and the cache as it was; a later call tries again. A
 * transform that cannot obtain memory it needs also leaves out untouched, as vorn_fft does.
 *
 * Threads: any number of threads may call vfc_fft and vfc_ifft at once, for the same or different
 * lengths. The cache takes no lock: a lookup walks the cached plans, and a new plan is appended
 * with one atomic compare-and-swap. When several threads need a new plan of the same length and
 * direction together, each builds one; the first one appended serves all of them, and the others
 * are released at once, so each length and direction is cached once. vfc_cleanup must not
 * overlap any vfc_fft, vfc_ifft or other vfc_cleanup call. */
VORNFFT_API void vfc_fft(int32_t length, const vorn_fft_complex *in, vorn_fft_complex *out);

/** The inverse transform, as vfc_fft; forward and inverse plans are cached apart. */
VORNFFT_API void vfc_ifft(int32_t length, const vorn_fft_complex *in, vorn_fft_complex *out);

/** Releases every cached plan; the next vfc_fft or vfc_ifft builds its plan anew. Harmless on an
 * empty cache. The library never empties the cache itself, not even when it is unloaded.
 * Not thread-safe: no vfc_fft, vfc_ifft or other vfc_cleanup call may run at the same time (for
 * example, call it after joining the threads that used the cache). */
VORNFFT_API void vfc_cleanup(void);

#ifdef __cplusplus
}
#endif

#if defined(_MSC_VER)
#  pragma warning(pop)
#endif

#endif /* VORNFFT_H */
