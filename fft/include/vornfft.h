/*
 * vornfft.h: double-precision fast Fourier transforms.
 *
 * Complex transforms of any length (mixed radix: dedicated kernels for the factors 2, 3, 4 and 5,
 * a general kernel for every other factor) and real-input transforms of even length.
 *
 * Conventions
 *   - A forward transform computes X[k] = sum over n of x[n] * exp(-2*pi*i*n*k/N); an inverse
 *     transform uses exp(+2*pi*i*n*k/N). Nothing is scaled: a forward transform followed by an
 *     inverse one returns N times the input.
 *   - Lengths are signed 32-bit; byte counts are unsigned 32-bit.
 *   - All arithmetic is IEEE double, every product and sum rounded on its own (no fused
 *     multiply-add), so results are reproducible bit for bit across builds and machines.
 *   - Failures are reported by a null result; transforms return nothing. No function writes to
 *     standard error, reads the environment or keeps global state.
 *
 * The sizing protocol (every plan constructor below)
 *   A constructor takes a buffer and a pointer to a byte count, both optional.
 *   - byte-count pointer null: the plan is one block from malloc (the buffer is ignored); the
 *     caller releases it with one free().
 *   - byte-count pointer given: the plan is built in the buffer when the buffer is not null and
 *     *byte_count is at least the plan's memory need; otherwise nothing is built and the result
 *     is null. In both cases the memory need is then written to *byte_count. A call with a null
 *     buffer is therefore a size query. A plan in a caller's buffer needs no release; the buffer
 *     must stay untouched while the plan is in use and must be aligned for doubles.
 *   - Lengths outside the supported range build nothing: the result is null and *byte_count is
 *     left as it was.
 *
 * Threads
 *   A finished complex plan is only read: any number of threads may run transforms with one
 *   complex plan at once. A real-input plan holds a scratch area that every transform writes, so
 *   one real plan runs one transform at a time (different plans on different threads are fine).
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

/* One complex sample. Arrays of samples are contiguous: re, im, re, im, ... */
typedef struct vorn_fft_complex {
    double re;
    double im;
} vorn_fft_complex;

/* The most stage entries a complex plan has room for (no positive 32-bit length needs more
 * than 19). */
#define VORN_FFT_MAX_STAGES 32

/* One stage of a complex plan: it combines `radix` sub-transforms of `sub_length` points each. */
typedef struct vorn_fft_stage {
    int32_t radix;
    int32_t sub_length;
} vorn_fft_stage;

/* A complex transform plan: one contiguous block of 264 + 16 * length bytes.
 *
 *   length         number of complex points, as given
 *   inverse_flag   0 for a forward plan, any other value (stored as given) for an inverse plan
 *   stages         the stage list, outermost stage first; the last filled entry is the only one
 *                  with sub_length 1, and the entries after it are not written
 *   twiddle_table  `length` entries: entry k is (cos, sin) of -2*pi*k/length for a forward plan
 *                  and of +2*pi*k/length for an inverse plan
 *
 * The layout is documented so that plans can be placed in caller memory; callers never need to
 * read or write the fields. A finished plan holds no pointers and never changes. */
typedef struct vorn_fft_plan {
    int32_t length;
    int32_t inverse_flag;
    vorn_fft_stage stages[VORN_FFT_MAX_STAGES];
    VORNFFT_TRAILING_ARRAY vorn_fft_complex twiddle_table[];
} vorn_fft_plan;

/* A real-input plan of real length N = 2 * m: a header of three pointers followed, in the same
 * block, by the data they point to:
 *
 *   header      the three pointers, rounded up to a multiple of 8 bytes so that every double
 *               behind it is 8-byte aligned on every target (24 bytes on 64-bit targets, 16 on
 *               32-bit ones)
 *   half_plan   the complex plan of length m (264 + 16 * m bytes); its inverse_flag is the real
 *               plan's direction
 *   scratch     m complex values of working storage, overwritten by every transform
 *   split_twiddles  floor(m / 2) complex values, fixed at creation
 *
 * Memory need: header + (264 + 16 * m) + 16 * floor(3 * m / 2) bytes. Callers never need to read
 * or write the fields. */
typedef struct vorn_fftr_plan {
    vorn_fft_plan *half_plan;
    vorn_fft_complex *scratch;
    vorn_fft_complex *split_twiddles;
} vorn_fftr_plan;

/* ---------------------------------------------------------------------------------------------
 * Complex plans
 * ------------------------------------------------------------------------------------------- */

/* Builds a complex plan of `length` points for one direction (inverse_flag 0: forward, any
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

/* Returns the smallest integer that is at least n and has no prime factors other than 2, 3 and 5
 * (a length that transforms fastest). For n <= 0 it returns 1, the smallest such length. When no
 * such integer fits a signed 32-bit value (n above 2125764000) it returns 0. */
VORNFFT_API int32_t vorn_fft_next_fast_size(int32_t n);

/* Does nothing: the library keeps no global state for complex plans. Plans are released by
 * their owners (free() for a plan that vorn_fft_alloc allocated). Any thread, any time. */
VORNFFT_API void vorn_fft_cleanup(void);

/* ---------------------------------------------------------------------------------------------
 * Complex transforms
 * ------------------------------------------------------------------------------------------- */

/* Runs the complex transform of `plan` on the plan->length samples at in[0], in[input_stride],
 * in[2 * input_stride], ... and writes plan->length samples contiguously to out, bin 0 first.
 *
 * in and out are either the same address (in place) or must not overlap at all. In place, the
 * transform works through a temporary buffer of length samples from malloc.
 *
 * All or nothing: the memory a transform needs (the in-place buffer; scratch for factors other
 * than 2, 3, 4 and 5 above 32) is obtained before anything is written, so when it cannot be had
 * the call returns and out is left exactly as it was. A null plan, in or out does nothing.
 *
 * The plan is only read: any number of threads may transform with one plan at the same time,
 * each into its own output. */
VORNFFT_API void vorn_fft_stride(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                                 vorn_fft_complex *out, int32_t input_stride);

/* Exactly vorn_fft_stride(plan, in, out, 1). */
VORNFFT_API void vorn_fft(const vorn_fft_plan *plan, const vorn_fft_complex *in,
                          vorn_fft_complex *out);

/* ---------------------------------------------------------------------------------------------
 * Real-input transforms
 * ------------------------------------------------------------------------------------------- */

/* Builds a real-input plan for N real samples (N even) and one direction (inverse_flag 0:
 * forward, for vorn_fftr; any other value: inverse, for vorn_fftri), following the sizing
 * protocol above with the memory need given at vorn_fftr_plan.
 *
 * Valid lengths: even N from 2 to 214748350 (the largest whose memory need fits a 32-bit byte
 * count). Odd, non-positive or larger N build nothing: the result is null and *buffer_size is
 * not touched. Returns the plan, or null when nothing was built. One free() releases a plan
 * that the library allocated, its half-length complex plan included. */
VORNFFT_API vorn_fftr_plan *vorn_fftr_alloc(int32_t N, int32_t inverse_flag, void *buffer,
                                            uint32_t *buffer_size);

/* Forward real transform: reads the N real samples in `time` and writes bins 0 to N/2 of their
 * spectrum (N/2 + 1 complex values) to `freq`; bins 0 and N/2 have an imaginary part of 0.0.
 * time and freq may be the same memory (sized for N/2 + 1 complex values): the whole input is
 * consumed before the output is written. With an inverse plan the call writes nothing.
 * All or nothing: when memory the transform needs cannot be had, freq is left as it was.
 * Writes the plan's scratch: one transform per plan at a time. */
VORNFFT_API void vorn_fftr(vorn_fftr_plan *plan, const double *time, vorn_fft_complex *freq);

/* Inverse real transform: reads bins 0 to N/2 in `freq` (the imaginary parts of bins 0 and N/2
 * are ignored) and writes N real samples to `time`; vorn_fftri of vorn_fftr's output returns N
 * times the input. freq and time may be the same memory. With a forward plan the call writes
 * nothing. All or nothing, and one transform per plan at a time, as for vorn_fftr. */
VORNFFT_API void vorn_fftri(vorn_fftr_plan *plan, const vorn_fft_complex *freq, double *time);

#ifdef __cplusplus
}
#endif

#if defined(_MSC_VER)
#  pragma warning(pop)
#endif

#endif /* VORNFFT_H */
