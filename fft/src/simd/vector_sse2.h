// One complex sample per 128-bit register: the SSE2 vector type of the vectorised kernels, and
// the one-position tail of the wider types.
//
// Included inside an anonymous namespace of a vectorised translation unit, after <immintrin.h>.
// Every operation is the exact IEEE operation of the plain kernels, lane by lane: no fused
// multiply-add, and blends instead of sign flips so that each result is the very sum or
// difference the plain code forms.

// Two doubles per register, one per block: the split layout of the leaf-block pass, where one
// register holds the real parts of a sample in two blocks and another the imaginary parts.
struct split2 {
    static constexpr int width = 2;
    __m128d v;

    static split2 splat(const double *x) { return {_mm_load1_pd(x)}; }
    // Sample k of the two blocks, p[k * stride] for k < 2.
    static void load(const vorn_fft_complex *p, ptrdiff_t stride, split2 &re, split2 &im) {
        const __m128d a = _mm_loadu_pd(&p[0].re);
        const __m128d b = _mm_loadu_pd(&p[stride].re);
        re.v = _mm_unpacklo_pd(a, b);
        im.v = _mm_unpackhi_pd(a, b);
    }
    // Samples i and i + 1 of block l (their parts in re0/im0 and re1/im1) to base[l] + i.
    static void store_pairs(vorn_fft_complex *const *base, ptrdiff_t i, split2 re0, split2 im0,
                            split2 re1, split2 im1) {
        _mm_storeu_pd(&base[0][i].re, _mm_unpacklo_pd(re0.v, im0.v));
        _mm_storeu_pd(&base[0][i + 1].re, _mm_unpacklo_pd(re1.v, im1.v));
        _mm_storeu_pd(&base[1][i].re, _mm_unpackhi_pd(re0.v, im0.v));
        _mm_storeu_pd(&base[1][i + 1].re, _mm_unpackhi_pd(re1.v, im1.v));
    }

    friend split2 operator+(split2 a, split2 b) { return {_mm_add_pd(a.v, b.v)}; }
    friend split2 operator-(split2 a, split2 b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend split2 operator*(split2 a, split2 b) { return {_mm_mul_pd(a.v, b.v)}; }
};

struct vec1 {
    static constexpr int lanes = 1;
    using narrower = vec1;  // nothing is narrower
    using leaf_split = split2;  // the leaf-block pass's split layout
    __m128d v;

    static vec1 load(const vorn_fft_complex *p) { return {_mm_loadu_pd(&p->re)}; }
    static vec1 load_strided(const vorn_fft_complex *p, ptrdiff_t) { return load(p); }
    static vec1 broadcast(const vorn_fft_complex *p) { return load(p); }
    static vec1 splat(double x) { return {_mm_set1_pd(x)}; }
    // The twiddles table[index[i]] as (re, re) and (im, im) per sample, and the same for one
    // twiddle repeated in every sample.
    static void gather_split(const vorn_fft_complex *table, const ptrdiff_t *index, vec1 &re,
                             vec1 &im) {
        broadcast_split(table + index[0], re, im);
    }
    static void broadcast_split(const vorn_fft_complex *p, vec1 &re, vec1 &im) {
        re.v = _mm_load1_pd(&p->re);
        im.v = _mm_load1_pd(&p->im);
    }
    void store(vorn_fft_complex *p) const { _mm_storeu_pd(&p->re, v); }
    void store_strided(vorn_fft_complex *p, ptrdiff_t) const { store(p); }
    // Lane l to base[l] + i.
    void store_lanes(vorn_fft_complex *const *base, ptrdiff_t i) const { store(base[0] + i); }

    friend vec1 operator+(vec1 a, vec1 b) { return {_mm_add_pd(a.v, b.v)}; }
    friend vec1 operator-(vec1 a, vec1 b) { return {_mm_sub_pd(a.v, b.v)}; }
    friend vec1 operator*(vec1 a, vec1 b) { return {_mm_mul_pd(a.v, b.v)}; }
    // Sign flip of both parts (exact, as the unary minus of the plain code).
    static vec1 negate(vec1 a) { return {_mm_xor_pd(a.v, _mm_set1_pd(-0.0))}; }

    static vec1 dup_re(vec1 a) { return {_mm_unpacklo_pd(a.v, a.v)}; }
    static vec1 dup_im(vec1 a) { return {_mm_unpackhi_pd(a.v, a.v)}; }
    static vec1 swap(vec1 a) { return {_mm_shuffle_pd(a.v, a.v, 1)}; }
    // (a.re, b.im) of each sample.
    static vec1 blend_re_im(vec1 a, vec1 b) { return {_mm_move_sd(b.v, a.v)}; }
    // The samples of a and b in split form: re holds their real parts and im their imaginary
    // parts, in the order a0, b0, a1, b1, ... (sample i of a and of b side by side); join is
    // the inverse. Both are the same two unpacks.
    static void split(vec1 a, vec1 b, vec1 &re, vec1 &im) {
        re.v = _mm_unpacklo_pd(a.v, b.v);
        im.v = _mm_unpackhi_pd(a.v, b.v);
    }
    static void join(vec1 re, vec1 im, vec1 &a, vec1 &b) { split(re, im, a, b); }
    // (a.re - b.re, a.im + b.im) of each sample.
    static vec1 addsub(vec1 a, vec1 b) {
#if defined(__SSE3__)
        return {_mm_addsub_pd(a.v, b.v)};
#else
        return blend_re_im(a - b, a + b);
#endif
    }
    // rows[i] lane j <-> rows[j] lane i: nothing to do with one lane.
    static void transpose(vec1 *) {}
};
