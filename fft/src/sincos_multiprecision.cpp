// The slow path of the correctly rounded cos and sin: fixed-point arithmetic on 32-bit limbs,
// with a proven error bound, at increasing precision until the bound decides the rounding.
#include <stdint.h>
#include <string.h>

#include "sincos.h"

namespace vornfft {
namespace {

#include "sincos_pi_half.inc"

// A non-negative fixed-point number of `limbs` 32-bit fraction limbs and one integer limb:
// value = sum of word[i] * 2^(32 * (i - limbs)), word[0] least significant, word[limbs] the
// integer part. Every operation takes the limb count of its operands.
constexpr int kMaxLimbs = kPiHalfFractionLimbCount;

struct Fixed {
    uint32_t word[kMaxLimbs + 1];
};

Fixed zero() {
    Fixed z;
    memset(&z, 0, sizeof z);
    return z;
}

// |x| exactly; needs 2^-27 <= |x| < 8 and limbs >= 3 (its last bit is at least 2^-80).
Fixed from_double(double x, int limbs) {
    uint64_t bits;
    memcpy(&bits, &x, sizeof bits);
    const int exponent = static_cast<int>((bits >> 52) & 0x7ff) - 1075;
    const uint64_t mantissa = (bits & 0xfffffffffffffu) | (uint64_t{1} << 52);
    // |x| = mantissa * 2^shift units of the last limb: limbs `limb` to `limb + 2`.
    const int shift = exponent + 32 * limbs;
    const int limb = shift / 32, offset = shift % 32;
    uint32_t parts[3];
    parts[0] = static_cast<uint32_t>(mantissa << offset);
    parts[1] = static_cast<uint32_t>(offset == 0 ? mantissa >> 32 : mantissa >> (32 - offset));
    parts[2] = offset == 0 ? 0 : static_cast<uint32_t>(mantissa >> (64 - offset));
    Fixed f = zero();
    for (int i = 0; i < 3 && limb + i <= limbs; ++i) f.word[limb + i] = parts[i];
    return f;
}

// pi/2, truncated to `limbs` fraction limbs (error below one unit of the last limb).
Fixed pi_half(int limbs) {
    Fixed f = zero();
    f.word[limbs] = 1;
    for (int i = 0; i < limbs; ++i) f.word[limbs - 1 - i] = kPiHalfFractionLimbs[i];
    return f;
}

int compare(const Fixed &a, const Fixed &b, int limbs) {
    for (int i = limbs; i >= 0; --i) {
        if (a.word[i] != b.word[i]) return a.word[i] < b.word[i] ? -1 : 1;
    }
    return 0;
}

// a + b (no overflow of the integer limb in this use).
Fixed add(const Fixed &a, const Fixed &b, int limbs) {
    Fixed r = zero();
    uint64_t carry = 0;
    for (int i = 0; i <= limbs; ++i) {
        const uint64_t sum = uint64_t{a.word[i]} + b.word[i] + carry;
        r.word[i] = static_cast<uint32_t>(sum);
        carry = sum >> 32;
    }
    return r;
}

// a - b, for a >= b.
Fixed subtract(const Fixed &a, const Fixed &b, int limbs) {
    Fixed r = zero();
    uint64_t borrow = 0;
    for (int i = 0; i <= limbs; ++i) {
        const uint64_t difference = uint64_t{a.word[i]} - b.word[i] - borrow;
        r.word[i] = static_cast<uint32_t>(difference);
        borrow = (difference >> 32) & 1;
    }
    return r;
}

// a * m for a small integer m (exact).
Fixed multiply_small(const Fixed &a, uint32_t m, int limbs) {
    Fixed r = zero();
    uint64_t carry = 0;
    for (int i = 0; i <= limbs; ++i) {
        const uint64_t product = uint64_t{a.word[i]} * m + carry;
        r.word[i] = static_cast<uint32_t>(product);
        carry = product >> 32;
    }
    return r;
}

// a / d for d < 2^16, truncated (error below one unit). The division runs on 16-bit digits, so
// that every quotient is a 32-bit one: 32-bit targets then need no helper routine for 64-bit
// division from the compiler's support library.
Fixed divide_small(const Fixed &a, uint32_t d, int limbs) {
    Fixed r = zero();
    uint32_t remainder = 0;  // below d
    for (int i = limbs; i >= 0; --i) {
        const uint32_t high = (remainder << 16) | (a.word[i] >> 16);
        const uint32_t high_quotient = high / d;
        const uint32_t low = ((high % d) << 16) | (a.word[i] & 0xffffu);
        r.word[i] = (high_quotient << 16) | (low / d);
        remainder = low % d;
    }
    return r;
}

// a * b for a, b < 1, truncated to `limbs` fraction limbs (error below one unit).
Fixed multiply(const Fixed &a, const Fixed &b, int limbs) {
    uint32_t product[2 * kMaxLimbs] = {};
    for (int i = 0; i < limbs; ++i) {
        uint64_t carry = 0;
        for (int j = 0; j < limbs; ++j) {
            const uint64_t t = uint64_t{a.word[i]} * b.word[j] + product[i + j] + carry;
            product[i + j] = static_cast<uint32_t>(t);
            carry = t >> 32;
        }
        product[i + limbs] = static_cast<uint32_t>(carry);
    }
    Fixed r = zero();
    for (int i = 0; i < limbs; ++i) r.word[i] = product[i + limbs];
    return r;
}

bool is_zero(const Fixed &a, int limbs) {
    for (int i = 0; i <= limbs; ++i) {
        if (a.word[i] != 0) return false;
    }
    return true;
}

// Taylor series of sin r (odd = true) or cos r, for 0 <= r < 0.8 known to within `input_error`
// units. Adds an upper bound of the result's error, in units, to `error`.
//   Each term is the previous one times r^2, divided by the next two factorial factors (at
//   least 2). With e the input error, r^2 is off by at most 1 + 1.6 e units, and a term's error
//   d becomes at most (0.64 d + (1 + 1.6 e) + 1) / 2 + 1 = 0.32 d + 2 + 0.8 e, which stays below
//   2 e + 3 once it is (the first term: e for r, 0 for 1). The series stops at the first term
//   that computes to 0; its exact value is then below 2 e + 3 units and bounds the rest of the
//   alternating, decreasing series. Additions are exact. So each term, the last included, adds
//   at most 2 e + 3 units.
Fixed taylor(const Fixed &r, bool odd, uint32_t input_error, int limbs, uint32_t &error) {
    const Fixed r2 = multiply(r, r, limbs);
    Fixed sum, term;
    uint32_t n;
    if (odd) {
        sum = term = r;
        n = 1;
    } else {
        sum = zero();
        sum.word[limbs] = 1;
        term = divide_small(r2, 2, limbs);
        n = 2;
    }
    Fixed negative_sum = odd ? zero() : term;
    uint32_t terms = odd ? 1 : 2;
    bool negative = odd;  // the sign of the next term
    // The series ends before n reaches 200 (0.8^200 / 200! < 2^-1000), so the divisors stay
    // below 2^16.
    while (!is_zero(term, limbs)) {
        term = divide_small(multiply(term, r2, limbs), (n + 1) * (n + 2), limbs);
        n += 2;
        ++terms;
        if (negative) {
            negative_sum = add(negative_sum, term, limbs);
        } else {
            sum = add(sum, term, limbs);
        }
        negative = !negative;
    }
    error += terms * (2 * input_error + 3);
    return subtract(sum, negative_sum, limbs);
}

// The double nearest to a (2^-900 < a < 2^32), ties to even.
double nearest_double(const Fixed &a, int limbs) {
    int top = limbs;
    while (a.word[top] == 0) --top;
    const uint32_t w0 = a.word[top];
    const uint32_t w1 = top >= 1 ? a.word[top - 1] : 0;
    const uint32_t w2 = top >= 2 ? a.word[top - 2] : 0;
    int lead = 31;
    while (((w0 >> lead) & 1) == 0) --lead;
    // The 64 bits from the leading one down, and whether any bit below them is set.
    const uint64_t window = (uint64_t{w0} << (63 - lead)) | (uint64_t{w1} << (31 - lead)) |
                            (lead == 31 ? 0 : w2 >> (lead + 1));
    bool sticky = (lead == 31 ? w2 : w2 & ((1u << (lead + 1)) - 1)) != 0;
    for (int i = top - 3; i >= 0 && !sticky; --i) sticky = a.word[i] != 0;
    uint64_t mantissa = window >> 11;
    const uint64_t rest = window & 0x7ff;
    const bool round_up = rest > 0x400 || (rest == 0x400 && (sticky || (mantissa & 1) != 0));
    int exponent = 32 * (top - limbs) + lead;  // the leading one is 2^exponent
    if (round_up) {
        ++mantissa;
        if (mantissa == (uint64_t{1} << 53)) {
            mantissa >>= 1;
            ++exponent;
        }
    }
    const uint64_t bits = (static_cast<uint64_t>(exponent + 1023) << 52) |
                          (mantissa & 0xfffffffffffffu);
    double result;
    memcpy(&result, &bits, sizeof result);
    return result;
}

// |cos x| or |sin x| at `limbs` fraction limbs, as its value and an error bound in units,
// with the sign the result must take.
struct Estimate {
    Fixed value;
    uint32_t error;
    bool negative;
};

Estimate estimate(double x, bool cosine, int limbs) {
    const double a = x < 0 ? -x : x;
    const uint32_t k = static_cast<uint32_t>(a * 0x1.45f306dc9c883p-1 + 0.5);
    const Fixed a_fixed = from_double(a, limbs);
    // k * pi/2 is off by at most k units (pi/2 truncated).
    const Fixed multiple = multiply_small(pi_half(limbs), k, limbs);
    const bool r_negative = compare(a_fixed, multiple, limbs) < 0;
    const Fixed r = r_negative ? subtract(multiple, a_fixed, limbs)
                               : subtract(a_fixed, multiple, limbs);
    // cos(k*pi/2 + r) and sin(k*pi/2 + r) are +-cos r or +-sin r by the quadrant.
    const bool use_sine = ((k & 1) != 0) == cosine;
    Estimate e;
    e.error = 0;
    e.value = taylor(r, use_sine, k, limbs, e.error);
    // a = k*pi/2 + r, r = +-R.
    bool negative;
    switch (k & 3) {
        case 0: negative = cosine ? false : r_negative; break;       // cos r, sin r
        case 1: negative = cosine ? !r_negative : false; break;      // -sin r, cos r
        case 2: negative = cosine ? true : !r_negative; break;       // -cos r, -sin r
        default: negative = cosine ? r_negative : true; break;       // sin r, -cos r
    }
    if (!cosine && x < 0) negative = !negative;
    e.negative = negative;
    return e;
}

}  // namespace

// The exact value lies within the bound of the estimate; when both ends of that interval round
// to the same double, that double is the correctly rounded value. Otherwise the precision
// grows. The sine or cosine of a nonzero double is transcendental, never exactly halfway
// between two doubles, so some precision decides; at 768 bits (the end of the stored pi/2)
// a value would have to lie within 2^-700 of a halfway point to stay undecided, and then the
// rounding of the estimate itself is taken.
double cos_or_sin_multiprecision(double x, bool cosine) {
    double result = 0;
    bool negative = false;
    for (int limbs = 6; limbs <= kMaxLimbs; limbs *= 2) {
        const Estimate e = estimate(x, cosine, limbs);
        Fixed error = zero();
        error.word[0] = e.error;
        const double below = nearest_double(subtract(e.value, error, limbs), limbs);
        const double above = nearest_double(add(e.value, error, limbs), limbs);
        result = nearest_double(e.value, limbs);
        negative = e.negative;
        if (below == above) break;
    }
    return negative ? -result : result;
}

}  // namespace vornfft
