// One complex sample per 128-bit register: the NEON vector type of the vectorised kernels on
// 64-bit ARM, and the two-lane split type of its general kernel. The same width and the same
// interface as the SSE2 types, so the executor's schedules are the same.
//
// Included inside an anonymous namespace of a vectorised translation unit, after <arm_neon.h>.
// Every operation is the exact IEEE operation of the plain kernels, lane by lane: multiplies,
// adds and subtracts only, never a fused multiply-add (the FFT sources are compiled with
// -ffp-contract=off, which keeps GCC from contracting the vector products and sums too), and
// lane moves instead of sign flips so that each result is the very sum or difference the plain
// code forms.

struct vec1 {
    static constexpr int lanes = 1;
    using narrower = vec1;  // nothing is narrower
    float64x2_t v;

    static vec1 load(const vorn_fft_complex *p) { return {vld1q_f64(&p->re)}; }
    static vec1 load_strided(const vorn_fft_complex *p, ptrdiff_t) { return load(p); }
    static vec1 broadcast(const vorn_fft_complex *p) { return load(p); }
    static vec1 splat(double x) { return {vdupq_n_f64(x)}; }
    // The twiddles table[index[i]] as (re, re) and (im, im) per sample, and the same for one
    // twiddle repeated in every sample.
    static void gather_split(const vorn_fft_complex *table, const ptrdiff_t *index, vec1 &re,
                             vec1 &im) {
        broadcast_split(table + index[0], re, im);
    }
    static void broadcast_split(const vorn_fft_complex *p, vec1 &re, vec1 &im) {
        re.v = vld1q_dup_f64(&p->re);
        im.v = vld1q_dup_f64(&p->im);
    }
    void store(vorn_fft_complex *p) const { vst1q_f64(&p->re, v); }
    void store_strided(vorn_fft_complex *p, ptrdiff_t) const { store(p); }
    // Lane l to base[l] + i.
    void store_lanes(vorn_fft_complex *const *base, ptrdiff_t i) const { store(base[0] + i); }

    friend vec1 operator+(vec1 a, vec1 b) { return {vaddq_f64(a.v, b.v)}; }
    friend vec1 operator-(vec1 a, vec1 b) { return {vsubq_f64(a.v, b.v)}; }
    friend vec1 operator*(vec1 a, vec1 b) { return {vmulq_f64(a.v, b.v)}; }
    // Sign flip of both parts (exact, as the unary minus of the plain code).
    static vec1 negate(vec1 a) { return {vnegq_f64(a.v)}; }

    static vec1 dup_re(vec1 a) { return {vdupq_laneq_f64(a.v, 0)}; }
    static vec1 dup_im(vec1 a) { return {vdupq_laneq_f64(a.v, 1)}; }
    static vec1 swap(vec1 a) { return {vextq_f64(a.v, a.v, 1)}; }
    // (a.re, b.im) of each sample.
    static vec1 blend_re_im(vec1 a, vec1 b) { return {vcopyq_laneq_f64(b.v, 0, a.v, 0)}; }
    // (a.re - b.re, a.im + b.im) of each sample: both operations in full and one lane of each
    // kept. Adding the negated real part instead would give the same numbers but could flip the
    // sign of a NaN taken from b, where the plain code's subtraction keeps it.
    static vec1 addsub(vec1 a, vec1 b) { return blend_re_im(a - b, a + b); }
    // The samples of a and b in split form: re holds their real parts and im their imaginary
    // parts, in the order a0, b0, a1, b1, ... (sample i of a and of b side by side); join is
    // the inverse. Both are the same two unpacks.
    static void split(vec1 a, vec1 b, vec1 &re, vec1 &im) {
        re.v = vzip1q_f64(a.v, b.v);
        im.v = vzip2q_f64(a.v, b.v);
    }
    static void join(vec1 re, vec1 im, vec1 &a, vec1 &b) { split(re, im, a, b); }
    // rows[i] lane j <-> rows[j] lane i: nothing to do with one lane.
    static void transpose(vec1 *) {}
};

// Two positions (or leaves) per register of the general kernel's split layout, in natural lane
// order; the twiddles of a stage come in as two whole samples, split by the same zips.
struct split_neon {
    static constexpr int lanes = 2;
    static constexpr int order[lanes] = {0, 1};
    using reg = float64x2_t;
    struct index {
        int64_t a, b;
    };
    using narrower = split_neon;

    static reg add(reg x, reg y) { return vaddq_f64(x, y); }
    static reg sub(reg x, reg y) { return vsubq_f64(x, y); }
    static reg mul(reg x, reg y) { return vmulq_f64(x, y); }
    static reg splat(double x) { return vdupq_n_f64(x); }
    static reg load(const double *p) { return vld1q_f64(p); }
    static void store(double *p, reg x) { vst1q_f64(p, x); }
    static void load_complex(const vorn_fft_complex *p, reg &re, reg &im) {
        const float64x2x2_t parts = vld2q_f64(&p[0].re);
        re = parts.val[0];
        im = parts.val[1];
    }
    static void store_complex(vorn_fft_complex *p, reg re, reg im) {
        vst2q_f64(&p[0].re, float64x2x2_t{{re, im}});
    }

    // Sample p[l] into lane order[l], and back.
    static void load_lanes(const vorn_fft_complex *const *p, reg &re, reg &im) {
        split(vld1q_f64(&p[0]->re), vld1q_f64(&p[1]->re), re, im);
    }
    static void store_lanes(vorn_fft_complex *const *p, reg re, reg im) {
        vst1q_f64(&p[0]->re, vzip1q_f64(re, im));
        vst1q_f64(&p[1]->re, vzip2q_f64(re, im));
    }

    static index load_index(const int64_t *v) { return {v[0], v[1]}; }
    // The real and imaginary parts of the twiddles at the given offsets (in doubles) of the table.
    static void twiddles(const double *table, index t, reg &wr, reg &wi) {
        split(vld1q_f64(table + t.a), vld1q_f64(table + t.b), wr, wi);
    }

    // (x.re, y.re) and (x.im, y.im) of two samples x and y.
    static void split(float64x2_t x, float64x2_t y, reg &re, reg &im) {
        re = vzip1q_f64(x, y);
        im = vzip2q_f64(x, y);
    }
};
