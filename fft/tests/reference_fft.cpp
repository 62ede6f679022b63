/*
 * Computes complex and real Fourier transforms by plain mixed-radix recursion, without scaling the
 * result. A complex transform factors the length, gathers the input into reordered leaves, then
 * combines sub-blocks in place on the way back up. The real transforms run a complex one of half
 * the length and separate or merge the spectrum with a second twiddle table, after it going
 * forward and before it going back. The order of each floating-point operation counts, since
 * regrouping may change the last bits.
 */
#include "reference_fft.h"

#include <cmath>
#include <cstdlib>

namespace reference {
namespace {

using C = vorn_fft_complex;

C mul(C a, C b) { return C{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
C add(C a, C b) { return C{a.re + b.re, a.im + b.im}; }
C sub(C a, C b) { return C{a.re - b.re, a.im - b.im}; }

// Fixed for a whole transform and shared by every recursion level; `input` is borrowed and must
// outlive the recursion.
struct Job {
    std::vector<C> table;
    std::vector<Stage> stage_list;
    int length;
    int inverse_flag;
    const C *input;
    int stride;
};

// Combines one stage over block[0 .. p*m). `ts` is the twiddle step.
void combine(C *x, int ts, int m, int p, const Job &job) {
    const std::vector<C> &T = job.table;
    // Since p * m * ts equals the transform length at every level, j * u * ts stays below it and
    // needs no modulo. The cast widens the product before it can overflow int.
    auto W = [&](int j, int u) { return T[static_cast<size_t>(j) * u * ts]; };
    for (int u = 0; u < m; ++u) {
        if (p == 2) {
            C t = mul(x[u + m], W(1, u));
            C f0 = x[u];
            x[u + m] = sub(f0, t);
            x[u] = add(f0, t);
        } else if (p == 3) {
            // Index m * ts is a third of the length, so e is the sine of a third of a turn. Its
            // sign carries the direction, so this branch needs no inverse flag.
            double e = T[static_cast<size_t>(m) * ts].im;
            C f0 = x[u];
            C s1 = mul(x[u + m], W(1, u)), s2 = mul(x[u + 2 * m], W(2, u));
            C s3 = add(s1, s2), s0 = sub(s1, s2);
            C g{f0.re - s3.re * 0.5, f0.im - s3.im * 0.5};
            s0 = C{s0.re * e, s0.im * e};
            x[u] = add(f0, s3);
            x[u + 2 * m] = C{g.re + s0.im, g.im - s0.re};
            x[u + m] = C{g.re - s0.im, g.im + s0.re};
        } else if (p == 4) {
            C f0 = x[u];
            C s0 = mul(x[u + m], W(1, u)), s1 = mul(x[u + 2 * m], W(2, u)),
              s2 = mul(x[u + 3 * m], W(3, u));
            C s5 = sub(f0, s1);
            C h = add(f0, s1);
            C s3 = add(s0, s2), s4 = sub(s0, s2);
            x[u + 2 * m] = sub(h, s3);
            x[u] = add(h, s3);
            C minus_i{s5.re + s4.im, s5.im - s4.re};
            C plus_i{s5.re - s4.im, s5.im + s4.re};
            // The factors of i are applied by swapping parts, not read from the table, so the
            // direction has to be chosen here.
            x[u + m] = job.inverse_flag == 0 ? minus_i : plus_i;
            x[u + 3 * m] = job.inverse_flag == 0 ? plus_i : minus_i;
        } else if (p == 5) {
            C ya = T[static_cast<size_t>(m) * ts], yb = T[static_cast<size_t>(2 * m) * ts];
            C s0 = x[u];
            C s1 = mul(x[u + m], W(1, u)), s2 = mul(x[u + 2 * m], W(2, u)),
              s3 = mul(x[u + 3 * m], W(3, u)), s4 = mul(x[u + 4 * m], W(4, u));
            C s7 = add(s1, s4), s10 = sub(s1, s4), s8 = add(s2, s3), s9 = sub(s2, s3);
            x[u] = C{s0.re + (s7.re + s8.re), s0.im + (s7.im + s8.im)};
            // Inputs 1 and 4, and 2 and 3, have conjugate factors, so their sums and differences
            // serve two outputs each: s5 and s6 give outputs 1 and 4, s11 and s12 give 2 and 3.
            C s5{(s0.re + s7.re * ya.re) + s8.re * yb.re, (s0.im + s7.im * ya.re) + s8.im * yb.re};
            C s6{s10.im * ya.im + s9.im * yb.im, -(s10.re * ya.im) - s9.re * yb.im};
            x[u + m] = sub(s5, s6);
            x[u + 4 * m] = add(s5, s6);
            C s11{(s0.re + s7.re * yb.re) + s8.re * ya.re, (s0.im + s7.im * yb.re) + s8.im * ya.re};
            C s12{s9.im * ya.im - s10.im * yb.im, s10.re * yb.im - s9.re * ya.im};
            x[u + 2 * m] = add(s11, s12);
            x[u + 3 * m] = sub(s11, s12);
        } else {
            std::vector<C> s(p);
            // The outputs overwrite these same slots, so all p inputs are copied first.
            for (int q = 0; q < p; ++q) s[q] = x[u + q * m];
            for (int q1 = 0; q1 < p; ++q1) {
                const int k = u + q1 * m;
                C acc = s[0];
                long long t = 0;
                for (int q = 1; q < p; ++q) {
                    // t is q * ts * k modulo the length, covering the twiddle and the p-point
                    // transform in one exponent. For length 7 and k = 3 it runs 3, 6, 2, 5, 1, 4.
                    t = (t + static_cast<long long>(ts) * k) % job.length;
                    acc = add(acc, mul(s[q], T[t]));
                }
                x[k] = acc;
            }
        }
    }
}

// `ts` is both the distance between this block's input samples and its twiddle step. Length 12 has
// stages (4, 3) and (3, 1), so out[0..2] receives samples 0, 4, 8 and out[3..5] samples 1, 5, 9
// before combining.
void recurse(C *out, long long first, int ts, size_t level, const Job &job) {
    const int p = job.stage_list[level].first;
    const int m = job.stage_list[level].second;
    for (int q = 0; q < p; ++q) {
        const long long start = first + static_cast<long long>(q) * ts;
        if (m == 1) {
            out[q] = job.input[start * job.stride];
        } else {
            recurse(out + q * m, start, ts * p, level + 1, job);
        }
    }
    combine(out, ts, m, p, job);
}

}  // namespace

std::vector<Stage> stages(int length) {
    std::vector<Stage> list;
    const double bound = std::floor(std::sqrt(static_cast<double>(length)));
    int n = length;
    int p = 4;
    while (true) {
        while (n % p) {
            // Candidates run 4, 2, 3, 5, 7 and so on; past the square root of the full length,
            // what remains becomes the last radix. Length 60 gives (4, 15), (3, 5), (5, 1), and
            // length 1 gives the single stage (1, 1).
            p = p == 4 ? 2 : p == 2 ? 3 : p + 2;
            if (p > bound) p = n;
        }
        n /= p;
        list.emplace_back(p, n);
        if (n <= 1) break;
    }
    return list;
}

// The twiddles are the library's own, taken from its plans: their values are checked on their
// own, against an independent oracle and across targets; this reference checks what the
// transforms compute from them.
std::vector<vorn_fft_complex> twiddles(int length, int inverse_flag) {
    vorn_fft_plan *plan = vorn_fft_alloc(length, inverse_flag, nullptr, nullptr);
    // The table is copied before the plan that holds it is freed.
    std::vector<C> table(plan->twiddle_table, plan->twiddle_table + length);
    std::free(plan);
    return table;
}

std::vector<vorn_fft_complex> split_twiddles(int N, int inverse_flag) {
    vorn_fftr_plan *plan = vorn_fftr_alloc(N, inverse_flag, nullptr, nullptr);
    std::vector<C> table(plan->split_twiddles, plan->split_twiddles + N / 4);
    std::free(plan);
    return table;
}

std::vector<vorn_fft_complex> transform(const vorn_fft_complex *in, int length,
                                        int inverse_flag, int stride) {
    Job job{twiddles(length, inverse_flag), stages(length), length, inverse_flag, in, stride};
    std::vector<C> out(length);
    recurse(out.data(), 0, 1, 0, job);
    return out;
}

std::vector<vorn_fft_complex> real_forward(const double *time, int N) {
    const int m = N / 2;
    std::vector<C> packed(m);
    for (int j = 0; j < m; ++j) packed[j] = C{time[2 * j], time[2 * j + 1]};
    const std::vector<C> z = transform(packed.data(), m, 0, 1);
    const std::vector<C> split = split_twiddles(N, 0);
    std::vector<C> freq(m + 1);
    freq[0] = C{z[0].re + z[0].im, 0.0};
    freq[m] = C{z[0].re - z[0].im, 0.0};
    // Each pass fills bins k and m - k. For even m the last pass has both at m / 2, and the second
    // store is the one that stays.
    for (int k = 1; k <= m / 2; ++k) {
        const C w = split[k - 1];
        const C a = z[k], b{z[m - k].re, -z[m - k].im};
        const C f1 = add(a, b), f2 = sub(a, b);
        const C t{f2.re * w.re - f2.im * w.im, f2.im * w.re + f2.re * w.im};
        freq[k] = C{(f1.re + t.re) * 0.5, (f1.im + t.im) * 0.5};
        freq[m - k] = C{(f1.re - t.re) * 0.5, (t.im - f1.im) * 0.5};
    }
    return freq;
}

std::vector<double> real_inverse(const vorn_fft_complex *freq, int N) {
    const int m = N / 2;
    std::vector<C> z(m);
    // Bins 0 and m count as purely real; their imaginary parts are ignored. No halving happens
    // here or below, so a forward and inverse pair multiplies the samples by N.
    z[0] = C{freq[0].re + freq[m].re, freq[0].re - freq[m].re};
    const std::vector<C> split = split_twiddles(N, 1);
    for (int k = 1; k <= m / 2; ++k) {
        const C w = split[k - 1];
        const C a = freq[k], b{freq[m - k].re, -freq[m - k].im};
        const C e = add(a, b), d = mul(sub(a, b), w);
        z[k] = add(e, d);
        // Equal operands give -0.0 here, while d.im - e.im would give +0.0, a difference that a
        // bitwise comparison sees.
        z[m - k] = C{e.re - d.re, (e.im - d.im) * -1.0};
    }
    const std::vector<C> y = transform(z.data(), m, 1, 1);
    std::vector<double> time(N);
    for (int j = 0; j < m; ++j) {
        time[2 * j] = y[j].re;
        time[2 * j + 1] = y[j].im;
    }
    return time;
}

}  // namespace reference
