// Correctly rounded cosine and sine of the twiddle factors' phases, computed by the library
// itself so that a plan holds the same bytes on every CPU, C library and compiler target.
//
// Valid input: any double x with |x| <= 7 (every phase of a plan lies within [-2*pi, 2*pi]).
// Outside that range the results are meaningless; nothing checks it.
//
// cos_sin(x) returns cos(x) and sin(x), each the exact value rounded once to the nearest
// double (ties cannot occur: the sine and cosine of a nonzero double are never halfway between
// two doubles). The arithmetic is IEEE double addition, subtraction and multiplication in a
// fixed order (no fused multiply-add, no wider format) and 32-bit integer arithmetic, so the
// result is the same wherever the library runs. sin(-0.0) is -0.0. Pure function: any thread.
//
// How: a fast evaluation in double-double arithmetic (sincos.cpp) gives each value with a
// proven error bound; when that bound leaves the rounding undecided (about one value in ten
// thousand), a fixed-point evaluation of increasing precision (sincos_multiprecision.cpp)
// decides it.
#ifndef VORNFFT_SINCOS_H
#define VORNFFT_SINCOS_H

#include <stdint.h>

namespace vornfft {

struct CosSin {
    double cos;
    double sin;
};

CosSin cos_sin(double x);

// The same for kLanes phases at once, faster than one at a time: out[i] = cos_sin(x[i]).
constexpr int kLanes = 8;
void cos_sin_lanes(const double *x, CosSin *out);

// Fills table[0 .. count) with (cos, sin) of phase_of(i), kLanes phases at a time (lanes past
// the end compute phase_of(0) and are dropped). Table is any array of {re, im} doubles.
template <typename Entry, typename PhaseOf>
void fill_cos_sin(Entry *table, int32_t count, PhaseOf phase_of) {
    for (int32_t first = 0; first < count; first += kLanes) {
        double phases[kLanes];
        for (int i = 0; i < kLanes; ++i) phases[i] = phase_of(first + i < count ? first + i : 0);
        CosSin values[kLanes];
        cos_sin_lanes(phases, values);
        const int taken = count - first < kLanes ? static_cast<int>(count - first) : kLanes;
        for (int i = 0; i < taken; ++i) {
            table[first + i].re = values[i].cos;
            table[first + i].im = values[i].sin;
        }
    }
}

// The pieces, for the tests.

// An unevaluated sum hi + lo with |lo| <= half an ulp of hi.
struct DoubleDouble {
    double hi;
    double lo;
};

// The fast evaluation: for |x| <= 7 and |x| >= 2^-27, |cos x - (cos.hi + cos.lo)| and
// |sin x - (sin.hi + sin.lo)| are each at most kFastRelativeError times the |hi| of that value.
struct CosSinApproximation {
    DoubleDouble cos;
    DoubleDouble sin;
};
constexpr double kFastRelativeError = 0x1p-69;
CosSinApproximation cos_sin_approximation(double x);
void cos_sin_approximations(const double *x, CosSinApproximation *out);  // kLanes of each

// True only when every number within kFastRelativeError * |v.hi| of v.hi + v.lo rounds to
// v.hi: then v.hi is the correctly rounded value.
bool rounds_to_hi(DoubleDouble v);

// The slow path: cos(x) (cosine true) or sin(x), correctly rounded, for 2^-27 <= |x| <= 7.
double cos_or_sin_multiprecision(double x, bool cosine);

}  // namespace vornfft

#endif
