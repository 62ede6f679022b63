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

namespace vornfft {

struct CosSin {
    double cos;
    double sin;
};

CosSin cos_sin(double x);

// The same for kLanes phases at once, faster than one at a time: out[i] = cos_sin(x[i]).
constexpr int kLanes = 8;
void cos_sin_lanes(const double *x, CosSin *out);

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
