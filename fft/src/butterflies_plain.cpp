// The dedicated kernels for radices 2, 3, 4 and 5, written operation by operation: the order of
// every sum and product is part of the result, down to the last bit.
//
// F0, F1, ... are out[u], out[u + m], ...; W(j) is twiddle_table[j * u * twiddle_step], reached
// through one pointer per entry j that advances by j * twiddle_step per position.
#include "butterflies.h"
#include "complex_math.h"

namespace vornfft {

// Expects the halves out[0..m-1] and out[m..2m-1] to hold finished sub-transforms, as fft_recurse
// leaves them before combine_stage(). Each position u touches only its own pair, so the stage
// works in place without scratch. With N = 8, m = 2 and twiddle_step = 2, the two positions read
// table entries 0 and 2.
void butterfly_radix2_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m) {
    const vorn_fft_complex *w1 = plan->twiddle_table;
    vorn_fft_complex *f0 = out;
    vorn_fft_complex *f1 = out + m;
    for (int32_t u = 0; u < m; ++u) {
        const vorn_fft_complex t = cmul(f1[u], *w1);
        // The upper output is stored first because both outputs need the old f0[u]; the old f1[u]
        // survives only through t.
        f1[u] = csub(f0[u], t);
        f0[u] = cadd(f0[u], t);
        w1 += twiddle_step;
    }
}

// The two non-trivial cube roots of unity share the real part -1/2 and have opposite imaginary
// parts, so outputs 1 and 2 are G plus and minus one rotated difference. The direction enters only
// through the table, by the sign of e, so there is no inverse branch.
void butterfly_radix3_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m) {
    // Imaginary part of the entry a third of the way through the table: -sin(2*pi/3) forward,
    // +sin(2*pi/3) inverse, as stored.
    const double e = plan->twiddle_table[static_cast<ptrdiff_t>(m) * twiddle_step].im;
    const ptrdiff_t step1 = twiddle_step;
    // Computed in ptrdiff_t, so doubling a large twiddle_step cannot overflow int32_t.
    const ptrdiff_t step2 = 2 * step1;
    const vorn_fft_complex *w1 = plan->twiddle_table;
    const vorn_fft_complex *w2 = plan->twiddle_table;
    vorn_fft_complex *f0 = out;
    vorn_fft_complex *f1 = out + m;
    vorn_fft_complex *f2 = out + 2 * static_cast<ptrdiff_t>(m);
    for (int32_t u = 0; u < m; ++u) {
        const vorn_fft_complex F0 = f0[u];
        const vorn_fft_complex s1 = cmul(f1[u], *w1);
        const vorn_fft_complex s2 = cmul(f2[u], *w2);
        const vorn_fft_complex s3 = cadd(s1, s2);
        vorn_fft_complex s0 = csub(s1, s2);
        const vorn_fft_complex G{F0.re - s3.re * 0.5, F0.im - s3.im * 0.5};
        s0.re = s0.re * e;
        s0.im = s0.im * e;
        f0[u] = cadd(F0, s3);
        // Outputs 1 and 2 are G + i*s0 and G - i*s0, with s0 already scaled by e. For F0 = 1, s1 =
        // 1, s2 = 0, G is 0.5 and the outputs are (0.5, e) and (0.5, -e).
        f2[u] = vorn_fft_complex{G.re + s0.im, G.im - s0.re};
        f1[u] = vorn_fft_complex{G.re - s0.im, G.im + s0.re};
        w1 += step1;
        w2 += step2;
    }
}

// Works as two layers of radix-2 sums and differences: inputs 0 and 2 give H and s5, inputs 1 and
// 3 give s3 and s4. The even outputs combine H with s3, the odd ones s5 with s4 turned a quarter
// circle.
void butterfly_radix4_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m) {
    const ptrdiff_t step1 = twiddle_step;
    const ptrdiff_t step2 = 2 * step1;
    const ptrdiff_t step3 = 3 * step1;
    const vorn_fft_complex *w1 = plan->twiddle_table;
    const vorn_fft_complex *w2 = plan->twiddle_table;
    const vorn_fft_complex *w3 = plan->twiddle_table;
    vorn_fft_complex *f0 = out;
    vorn_fft_complex *f1 = out + m;
    vorn_fft_complex *f2 = out + 2 * static_cast<ptrdiff_t>(m);
    vorn_fft_complex *f3 = out + 3 * static_cast<ptrdiff_t>(m);
    // The quarter turn is done by swapping components rather than by a table entry, so the
    // direction must come from the plan's flag and must agree with the sign of the stored
    // twiddles.
    const bool forward = plan->inverse_flag == 0;
    for (int32_t u = 0; u < m; ++u) {
        const vorn_fft_complex F0 = f0[u];
        const vorn_fft_complex s0 = cmul(f1[u], *w1);
        const vorn_fft_complex s1 = cmul(f2[u], *w2);
        const vorn_fft_complex s2 = cmul(f3[u], *w3);
        const vorn_fft_complex s5 = csub(F0, s1);
        const vorn_fft_complex H = cadd(F0, s1);
        const vorn_fft_complex s3 = cadd(s0, s2);
        const vorn_fft_complex s4 = csub(s0, s2);
        f2[u] = csub(H, s3);
        f0[u] = cadd(H, s3);
        if (forward) {
            // Output 1 is s5 - i*s4, output 3 is s5 + i*s4.
            f1[u] = vorn_fft_complex{s5.re + s4.im, s5.im - s4.re};
            f3[u] = vorn_fft_complex{s5.re - s4.im, s5.im + s4.re};
        } else {
            // The inverse turns s4 the other way, which exchanges the two odd outputs. For s5 = s4
            // = (1, 0), output 1 is (1, 1) here and (1, -1) forward.
            f1[u] = vorn_fft_complex{s5.re - s4.im, s5.im + s4.re};
            f3[u] = vorn_fft_complex{s5.re + s4.im, s5.im - s4.re};
        }
        w1 += step1;
        w2 += step2;
        w3 += step3;
    }
}

// Fifth roots pair up as conjugates (1 with 4, 2 with 3), so the inputs are folded into sums s7,
// s8 and differences s10, s9. Sums meet only the real parts of ya and yb, differences only the
// imaginary parts, whose signs carry the direction.
void butterfly_radix5_plain(vorn_fft_complex *out, int32_t twiddle_step,
                            const vorn_fft_plan *plan, int32_t m) {
    // The entries one fifth and two fifths of the way through the table, as stored.
    const ptrdiff_t fifth = static_cast<ptrdiff_t>(m) * twiddle_step;
    // p * m * twiddle_step equals the table length N, so with N = 20, m = 4 and twiddle_step = 1
    // these are entries 4 and 8.
    const vorn_fft_complex ya = plan->twiddle_table[fifth];
    const vorn_fft_complex yb = plan->twiddle_table[2 * fifth];
    const ptrdiff_t step1 = twiddle_step;
    const ptrdiff_t step2 = 2 * step1;
    const ptrdiff_t step3 = 3 * step1;
    const ptrdiff_t step4 = 4 * step1;
    const vorn_fft_complex *w1 = plan->twiddle_table;
    const vorn_fft_complex *w2 = plan->twiddle_table;
    const vorn_fft_complex *w3 = plan->twiddle_table;
    const vorn_fft_complex *w4 = plan->twiddle_table;
    vorn_fft_complex *f0 = out;
    vorn_fft_complex *f1 = out + m;
    vorn_fft_complex *f2 = out + 2 * static_cast<ptrdiff_t>(m);
    vorn_fft_complex *f3 = out + 3 * static_cast<ptrdiff_t>(m);
    vorn_fft_complex *f4 = out + 4 * static_cast<ptrdiff_t>(m);
    for (int32_t u = 0; u < m; ++u) {
        const vorn_fft_complex s0 = f0[u];
        const vorn_fft_complex s1 = cmul(f1[u], *w1);
        const vorn_fft_complex s2 = cmul(f2[u], *w2);
        const vorn_fft_complex s3 = cmul(f3[u], *w3);
        const vorn_fft_complex s4 = cmul(f4[u], *w4);
        const vorn_fft_complex s7 = cadd(s1, s4);
        const vorn_fft_complex s10 = csub(s1, s4);
        const vorn_fft_complex s8 = cadd(s2, s3);
        const vorn_fft_complex s9 = csub(s2, s3);

        // Here s7 and s8 are added before s0 joins, whereas s5 and s11 start from s0; regrouping
        // either changes the rounding.
        f0[u] = vorn_fft_complex{s0.re + (s7.re + s8.re), s0.im + (s7.im + s8.im)};

        const vorn_fft_complex s5{(s0.re + s7.re * ya.re) + s8.re * yb.re,
                                  (s0.im + s7.im * ya.re) + s8.im * yb.re};
        // s6 is -i * (s10 * ya.im + s9 * yb.im), hence output 1 subtracts it and output 4 adds it.
        const vorn_fft_complex s6{s10.im * ya.im + s9.im * yb.im,
                                  -(s10.re * ya.im) - s9.re * yb.im};
        f1[u] = csub(s5, s6);
        f4[u] = cadd(s5, s6);

        // For outputs 2 and 3 the roots swap roles, since twice two fifths is four fifths, the
        // conjugate of ya. That conjugate also gives the s9 terms of s12 the opposite sign to the
        // s10 terms.
        const vorn_fft_complex s11{(s0.re + s7.re * yb.re) + s8.re * ya.re,
                                   (s0.im + s7.im * yb.re) + s8.im * ya.re};
        const vorn_fft_complex s12{s9.im * ya.im - s10.im * yb.im,
                                   s10.re * yb.im - s9.re * ya.im};
        // s12 carries the factor +i where s6 carries -i, so the lower-numbered output adds here.
        f2[u] = cadd(s11, s12);
        f3[u] = csub(s11, s12);

        w1 += step1;
        w2 += step2;
        w3 += step3;
        w4 += step4;
    }
}

// Initialised by position: the order must follow the fields of butterfly_set, and as all four
// share one pointer type, a swap would still compile.
const butterfly_set plain_butterflies = {
    butterfly_radix2_plain,
    butterfly_radix3_plain,
    butterfly_radix4_plain,
    butterfly_radix5_plain,
};

}  // namespace vornfft
