// The fast evaluation of cos and sin in double-double arithmetic, its rounding test, and the
// combination with the multiprecision path.
#include "sincos.h"

#include <stdint.h>
#include <string.h>

namespace vornfft {
namespace {

// sin(j/512) and cos(j/512) as double-doubles, with the hi parts split for exact products.
struct SinCosTableEntry {
    double sin_hi, sin_lo, sin_hi_a, sin_hi_b;
    double cos_hi, cos_lo, cos_hi_a, cos_hi_b;
};

#include "sincos_table.inc"

constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;  // 2/pi, rounded; only picks k
// Taylor coefficients, rounded to nearest.
constexpr double kSin3 = -0x1.5555555555555p-3;  // -1/6
constexpr double kSin5 = 0x1.1111111111111p-7;   // 1/120
constexpr double kSin7 = -0x1.a01a01a01a01ap-13; // -1/5040
constexpr double kCos4 = 0x1.5555555555555p-5;   // 1/24
constexpr double kCos6 = -0x1.6c16c16c16c17p-10; // -1/720

uint64_t bits_of(double x) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    return bits;
}

// a + b = s + e exactly (any magnitudes).
void two_sum(double a, double b, double &s, double &e) {
    s = a + b;
    const double b_part = s - a;
    const double a_part = s - b_part;
    e = (a - a_part) + (b - b_part);
}

// a + b = s + e exactly, for |a| >= |b| or a = 0.
void fast_two_sum(double a, double b, double &s, double &e) {
    s = a + b;
    e = b - (s - a);
}

// sin|r| and cos|r| of each lane, with r's sign and the quadrant k mod 4 of |x| = k*pi/2 + r.
struct Unrotated {
    double sin_hi[kLanes], sin_lo[kLanes], cos_hi[kLanes], cos_lo[kLanes];
    double r_sign[kLanes];
    uint64_t quadrant[kLanes];
};

// The evaluation runs on kLanes phases at once, one step at a time across the lanes: the steps
// are long chains of dependent operations, and independent lanes side by side keep the
// processor busy (the compiler may also put several lanes in one vector register; each lane's
// operations are the same either way). Rounding to an integer adds and subtracts 1.5 * 2^52,
// which leaves the integer in the low bits of the sum.
//
// Error analysis (u = 2^-53; "relative" is relative to the result):
//
// Reduction. a = |x| = k*pi/2 + r with k = nearest integer to a*2/pi (0 ... 4) and |r| <= pi/4
// plus a few ulps. k*kPiHalf1 and k*kPiHalf2 are exact (50-bit constants); a - k*kPiHalf1 is
// exact, since both are multiples of 2^-53 (k >= 1 means a > 1/2) and the difference is below
// 1; two_sum adds -k*kPiHalf2 exactly. What is left: k times the tail of pi/2 beyond the three
// constants (< 2^-148) and the rounding of e - k*kPiHalf3 (< u * (ulp(s)/2 + 2^-101)). No double
// up to 7 lies closer than 2^-54 to a nonzero multiple of pi/2, so for k >= 1, |r| >= 2^-54
// and r = rh + rl has relative error below 2^-93; for k = 0, r = a exactly.
//
// Table. |r| = j/512 + t with |t| <= 2^-10, t = th + tl, th exact (both are multiples of
// ulp(rh) and |th| < |rh|). sin(j/512) = S and cos(j/512) = C are in the table with relative
// error below 2^-105 (negligible below).
//   sin|r| = S + C*t + S*(cos t - 1) + C*(sin t - t)
//   cos|r| = C - S*t + C*(cos t - 1) - S*(sin t - t)
// with w = sin t - th (includes tl), |w| < 2^-32.5, and v = cos t - 1, |v| < 2^-21. C*th and
// S*th are formed exactly up to the product of the table's hi with the 27-bit lower half of th
// (< 2^-36, rounded once). Absolute errors, for sin|r| with j >= 1, where the result is above
// 2^-10.1 and S at most twice the result:
//   w: truncation after t^7 < 2^-108, rounding < 4u * 2^-32.5 = 2^-83.5 -> relative 2^-73.4
//   v: truncation after t^6 < 2^-95, rounding < 3.5u * 2^-21 = 2^-72.2 -> S*v: relative 2^-71.2
//   the table's lo parts times w and v left out: relative < 2^-74
//   the sum of the small terms: two roundings above 2^-80, each < u * 2^-20 -> 2^-72 relative
//   products hi*v and hi*w rounded: relative < 2^-73 and 2^-75
// Together below 2^-69.5. For j = 0, S = 0 and C = 1, sin|r| = t + w, and the rounding of w
// is relative 2^-73; for cos|r| the result is above 0.7 and every error is smaller still. With
// the reduction's 2^-93 the total stays below 2^-69 = kFastRelativeError, relative to hi too.
void evaluate(const double *x, Unrotated &u) {
    constexpr double kRoundingShift = 0x1.8p52;
    double rh[kLanes], rl[kLanes], th[kLanes];
    uint32_t index[kLanes];
    for (int i = 0; i < kLanes; ++i) {
        const double a = x[i] < 0 ? -x[i] : x[i];
        const double shifted = a * kTwoOverPi + kRoundingShift;
        u.quadrant[i] = bits_of(shifted) & 3;
        const double k = shifted - kRoundingShift;
        const double y = a - k * kPiHalf1;
        double s, e;
        two_sum(y, -(k * kPiHalf2), s, e);
        fast_two_sum(s, e - k * kPiHalf3, rh[i], rl[i]);
    }
    for (int i = 0; i < kLanes; ++i) {
        u.r_sign[i] = rh[i] < 0 ? -1.0 : 1.0;
        rh[i] = rh[i] * u.r_sign[i];
        rl[i] = rl[i] * u.r_sign[i];
        const double shifted = rh[i] * 512.0 + kRoundingShift;
        index[i] = static_cast<uint32_t>(bits_of(shifted));
        th[i] = rh[i] - (shifted - kRoundingShift) * 0x1p-9;
    }
    // The table entries of the lanes side by side, so that the arithmetic below is the same
    // for every lane.
    SinCosTableEntry e[kLanes];
    for (int i = 0; i < kLanes; ++i) e[i] = kSinCosTable[index[i]];
    for (int i = 0; i < kLanes; ++i) {
        const double t = th[i], tl = rl[i];
        // sin t - th and cos t - 1, from th with the first-order terms of tl.
        const double t2 = t * t;
        const double w = tl + (t * t2 * (kSin3 + t2 * (kSin5 + t2 * kSin7)) - 0.5 * t2 * tl);
        const double v = t2 * (-0.5 + t2 * (kCos4 + t2 * kCos6)) - t * tl;

        // th = t_high + t_low with t_high of at most 26 significant bits (Veltkamp's split).
        const double split = 134217729.0 * t;
        const double t_high = split - (split - t);
        const double t_low = t - t_high;

        // sin|r|: S + C*th + (S_lo + C_lo*th + C*t_low + C*w + S*v)
        double sin_s, sin_e;
        two_sum(e[i].sin_hi, e[i].cos_hi_a * t_high, sin_s, sin_e);
        double sin_rest = (e[i].sin_lo + e[i].cos_lo * t) + sin_e;
        sin_rest = sin_rest + (e[i].cos_hi_b * t_high + e[i].cos_hi * t_low);
        sin_rest = sin_rest + e[i].cos_hi * w;
        sin_rest = sin_rest + e[i].sin_hi * v;
        fast_two_sum(sin_s, sin_rest, u.sin_hi[i], u.sin_lo[i]);

        // cos|r|: C - S*th + (C_lo - S_lo*th - S*t_low - S*w + C*v)
        double cos_s, cos_e;
        two_sum(e[i].cos_hi, -(e[i].sin_hi_a * t_high), cos_s, cos_e);
        double cos_rest = (e[i].cos_lo - e[i].sin_lo * t) + cos_e;
        cos_rest = cos_rest - (e[i].sin_hi_b * t_high + e[i].sin_hi * t_low);
        cos_rest = cos_rest - e[i].sin_hi * w;
        cos_rest = cos_rest + e[i].cos_hi * v;
        fast_two_sum(cos_s, cos_rest, u.cos_hi[i], u.cos_lo[i]);
    }
}

// The rotation by the quadrant, on the bits of the values: |x| = k*pi/2 + r gives, by k mod 4,
//   (cos x, sin x) = (cos r, sin r), (-sin r, cos r), (-cos r, -sin r), (sin r, -cos r),
// with sin r = sign(r) * sin|r| and cos r = cos|r|; sin x then takes the sign of x. Returns
// the sign bits to put on each and whether the two values swap places.
struct Rotation {
    uint64_t swap_mask;  // all ones when cos x comes from sin|r| and sin x from cos|r|
    uint64_t cos_sign, sin_sign;
};

constexpr uint64_t kSignBit = uint64_t{1} << 63;

Rotation rotation(const Unrotated &u, int i, double x) {
    const uint64_t q = u.quadrant[i];
    const uint64_t odd = q & 1;
    const uint64_t r_sign = bits_of(u.r_sign[i]) & kSignBit;
    Rotation r;
    r.swap_mask = uint64_t{0} - odd;
    r.cos_sign = (((q + 1) & 2) << 62) ^ (r_sign & r.swap_mask);
    r.sin_sign = ((q & 2) << 62) ^ (r_sign & ~r.swap_mask) ^ (bits_of(x) & kSignBit);
    return r;
}

double double_of(uint64_t bits) {
    double x;
    memcpy(&x, &bits, sizeof x);
    return x;
}

double select(uint64_t mask, double if_set, double if_clear) {
    return double_of((bits_of(if_set) & mask) | (bits_of(if_clear) & ~mask));
}

DoubleDouble with_sign(DoubleDouble v, uint64_t sign) {
    return {double_of(bits_of(v.hi) ^ sign), double_of(bits_of(v.lo) ^ sign)};
}

}  // namespace

void cos_sin_approximations(const double *x, CosSinApproximation *out) {
    Unrotated u;
    evaluate(x, u);
    for (int i = 0; i < kLanes; ++i) {
        const Rotation r = rotation(u, i, x[i]);
        const DoubleDouble s = {u.sin_hi[i], u.sin_lo[i]}, c = {u.cos_hi[i], u.cos_lo[i]};
        const DoubleDouble cos_x = {select(r.swap_mask, s.hi, c.hi),
                                    select(r.swap_mask, s.lo, c.lo)};
        const DoubleDouble sin_x = {select(r.swap_mask, c.hi, s.hi),
                                    select(r.swap_mask, c.lo, s.lo)};
        out[i].cos = with_sign(cos_x, r.cos_sign);
        out[i].sin = with_sign(sin_x, r.sin_sign);
    }
}

namespace {

// One phase through a function of kLanes phases (the other lanes compute cos 0 and sin 0).
template <typename Result>
Result first_lane(void (*lanes_function)(const double *, Result *), double x) {
    double lanes[kLanes] = {};
    lanes[0] = x;
    Result out[kLanes];
    lanes_function(lanes, out);
    return out[0];
}

}  // namespace

CosSinApproximation cos_sin_approximation(double x) {
    return first_lane(cos_sin_approximations, x);
}

// The exact value y lies within e = kFastRelativeError * |hi| of hi + lo (see above). Let g be
// half the gap between hi and its neighbour on the side of lo, at least 2^-54 |hi| (so e is
// below 2^-15 g). hi + fl(lo * f) rounds back to hi only if |fl(lo * f)| <= g, so
// |lo| <= g / (f (1 - u)) < g (1 - 2^-14) for f = 1 + 2^-13, and y, within |lo| + e of hi on
// that side (within e on the other), lies closer to hi than half a gap: it rounds to hi.
bool rounds_to_hi(DoubleDouble v) {
    constexpr double kRoundingTestFactor = 1.0 + 0x1p-13;
    return v.hi == v.hi + v.lo * kRoundingTestFactor;
}

// The rounding test gives the same answer for -v as for v, so it runs before the rotation;
// values it leaves open (and phases too small for the evaluation) are answered one by one.
void cos_sin_lanes(const double *x, CosSin *out) {
    Unrotated u;
    evaluate(x, u);
    int64_t decided[kLanes];
    for (int i = 0; i < kLanes; ++i) {
        const double a = x[i] < 0 ? -x[i] : x[i];
        // Bitwise, so that the lanes' tests take no branches.
        decided[i] = int64_t{rounds_to_hi({u.cos_hi[i], u.cos_lo[i]})} &
                     int64_t{rounds_to_hi({u.sin_hi[i], u.sin_lo[i]})} & int64_t{a >= 0x1p-27};
    }
    int64_t all_decided = 1;
    for (int i = 0; i < kLanes; ++i) all_decided &= decided[i];
    for (int i = 0; i < kLanes; ++i) {
        const Rotation r = rotation(u, i, x[i]);
        const double cos_x = select(r.swap_mask, u.sin_hi[i], u.cos_hi[i]);
        const double sin_x = select(r.swap_mask, u.cos_hi[i], u.sin_hi[i]);
        out[i].cos = double_of(bits_of(cos_x) ^ r.cos_sign);
        out[i].sin = double_of(bits_of(sin_x) ^ r.sin_sign);
    }
    for (int i = 0; all_decided == 0 && i < kLanes; ++i) {
        if (decided[i] != 0) continue;
        if ((x[i] < 0 ? -x[i] : x[i]) < 0x1p-27) {
            // Below 2^-27, x^2/2 and x^2/6 are under a quarter of an ulp of 1 and of x: cos x
            // rounds to 1 and sin x to x (and sin(+-0) is +-0).
            out[i] = {1.0, x[i]};
            continue;
        }
        const bool cos_r_decided = rounds_to_hi({u.cos_hi[i], u.cos_lo[i]});
        const bool sin_r_decided = rounds_to_hi({u.sin_hi[i], u.sin_lo[i]});
        const bool swap = (u.quadrant[i] & 1) != 0;
        if (!(swap ? sin_r_decided : cos_r_decided)) {
            out[i].cos = cos_or_sin_multiprecision(x[i], true);
        }
        if (!(swap ? cos_r_decided : sin_r_decided)) {
            out[i].sin = cos_or_sin_multiprecision(x[i], false);
        }
    }
}

CosSin cos_sin(double x) { return first_lane(cos_sin_lanes, x); }

}  // namespace vornfft
