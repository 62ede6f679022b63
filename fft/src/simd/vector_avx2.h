// Two complex samples per 256-bit register (re0, im0, re1, im1): the AVX2 vector type of the
// vectorised kernels. Lane i holds butterfly position u + i.
//
// Included inside an anonymous namespace of a translation unit compiled for AVX2 (never FMA),
// after <immintrin.h> and vector_sse2.h.

// Four doubles per register, one per block: the split layout of the leaf-block pass, where one
// register holds the real parts of a sample in four blocks and another the imaginary parts. The
// blocks sit in the lanes in the order 0, 2, 1, 3, which is what unpacking two interleaved
// registers gives; store_pairs undoes it.
struct split4 {
    static constexpr int width = 4;
    __m256d v;

    static split4 splat(const double *x) { return {_mm256_broadcast_sd(x)}; }
    // Sample k of the four blocks, p[k * stride] for k < 4.
    static void load(const vorn_fft_complex *p, ptrdiff_t stride, split4 &re, split4 &im) {
        __m256d a;
        __m256d b;
        if (stride == 1) {
            a = _mm256_loadu_pd(&p[0].re);
            b = _mm256_loadu_pd(&p[2].re);
        } else {
            a = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p[0].re)),
                                     _mm_loadu_pd(&p[stride].re), 1);
            b = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&p[2 * stride].re)),
                                     _mm_loadu_pd(&p[3 * stride].re), 1);
        }
        re.v = _mm256_unpacklo_pd(a, b);
        im.v = _mm256_unpackhi_pd(a, b);
    }
    // The same four samples from p, p + lane1, p + 2 * lane1 and p + lane3 (byte offsets).
    static void load_lanes(const char *p, ptrdiff_t lane1, ptrdiff_t lane3, split4 &re,
                           split4 &im) {
        const auto at = [p](ptrdiff_t offset) {
            return _mm_loadu_pd(reinterpret_cast<const double *>(p + offset));
        };
        const __m256d a = _mm256_insertf128_pd(_mm256_castpd128_pd256(at(0)), at(lane1), 1);
        const __m256d b = _mm256_insertf128_pd(_mm256_castpd128_pd256(at(2 * lane1)), at(lane3), 1);
        re.v = _mm256_unpacklo_pd(a, b);
        im.v = _mm256_unpackhi_pd(a, b);
    }
    // Samples i and i + 1 of block l (their parts in re0/im0 and re1/im1) to base[l] + i.
    static void store_pairs(vorn_fft_complex *const *base, ptrdiff_t i, split4 re0, split4 im0,
                            split4 re1, split4 im1) {
        const __m256d a = _mm256_unpacklo_pd(re0.v, im0.v);  // sample i of blocks 0, 1
        const __m256d b = _mm256_unpackhi_pd(re0.v, im0.v);  // sample i of blocks 2, 3
        const __m256d c = _mm256_unpacklo_pd(re1.v, im1.v);  // sample i + 1 of blocks 0, 1
        const __m256d d = _mm256_unpackhi_pd(re1.v, im1.v);  // sample i + 1 of blocks 2, 3
        _mm256_storeu_pd(&base[0][i].re, _mm256_permute2f128_pd(a, c, 0x20));
        _mm256_storeu_pd(&base[1][i].re, _mm256_permute2f128_pd(a, c, 0x31));
        _mm256_storeu_pd(&base[2][i].re, _mm256_permute2f128_pd(b, d, 0x20));
        _mm256_storeu_pd(&base[3][i].re, _mm256_permute2f128_pd(b, d, 0x31));
    }

    // rows[k] holds sample k of blocks 0, 2, 1, 3 (the lane order of load); afterwards rows[l]
    // holds samples 0, 2, 1, 3 of block l, the lane order of load and store_run.
    static void transpose(split4 *rows) {
        const __m256d a = _mm256_unpacklo_pd(rows[0].v, rows[2].v);
        const __m256d b = _mm256_unpacklo_pd(rows[1].v, rows[3].v);
        const __m256d c = _mm256_unpackhi_pd(rows[0].v, rows[2].v);
        const __m256d d = _mm256_unpackhi_pd(rows[1].v, rows[3].v);
        rows[0].v = _mm256_permute2f128_pd(a, b, 0x20);
        rows[1].v = _mm256_permute2f128_pd(a, b, 0x31);
        rows[2].v = _mm256_permute2f128_pd(c, d, 0x20);
        rows[3].v = _mm256_permute2f128_pd(c, d, 0x31);
    }
    // Four consecutive samples, their parts in lanes 0, 2, 1, 3 of re and im, to p[0 .. 3].
    static void store_run(vorn_fft_complex *p, split4 re, split4 im) {
        _mm256_storeu_pd(&p[0].re, _mm256_unpacklo_pd(re.v, im.v));
        _mm256_storeu_pd(&p[2].re, _mm256_unpackhi_pd(re.v, im.v));
    }

    // The same four samples as a split chunk: re's four doubles to p[0 .. 1], im's to p[2 .. 3],
    // as they are, for a pass that reads them back with load_split_chunk. Between passes
    // only: the chunk holds no samples until that pass has run.
    static void store_split_chunk(vorn_fft_complex *p, split4 re, split4 im) {
        _mm256_storeu_pd(&p[0].re, re.v);
        _mm256_storeu_pd(&p[2].re, im.v);
    }
    // The parts that store_split_chunk left at p, back into the registers they came from.
    static void load_split_chunk(const vorn_fft_complex *p, split4 &re, split4 &im) {
        re.v = _mm256_loadu_pd(&p[0].re);
        im.v = _mm256_loadu_pd(&p[2].re);
    }

    friend split4 operator+(split4 a, split4 b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend split4 operator-(split4 a, split4 b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend split4 operator*(split4 a, split4 b) { return {_mm256_mul_pd(a.v, b.v)}; }
};

struct vec2 {
    static constexpr int lanes = 2;
    using narrower = vec1;  // for the positions left over
    using leaf_split = split4;  // the leaf-block pass's split layout
    __m256d v;

    static vec2 load(const vorn_fft_complex *p) { return {_mm256_loadu_pd(&p->re)}; }
    static vec2 load_strided(const vorn_fft_complex *p, ptrdiff_t stride) {
        if (stride == 1) return load(p);
        const __m128d lo = _mm_loadu_pd(&p->re);
        const __m128d hi = _mm_loadu_pd(&p[stride].re);
        return {_mm256_insertf128_pd(_mm256_castpd128_pd256(lo), hi, 1)};
    }
    static vec2 broadcast(const vorn_fft_complex *p) {
        return {_mm256_broadcast_pd(reinterpret_cast<const __m128d *>(p))};
    }
    static vec2 splat(double x) { return {_mm256_set1_pd(x)}; }
    static void gather_split(const vorn_fft_complex *table, const ptrdiff_t *index, vec2 &re,
                             vec2 &im) {
        const vorn_fft_complex *a = table + index[0];
        const vorn_fft_complex *b = table + index[1];
        re.v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loaddup_pd(&a->re)),
                                    _mm_loaddup_pd(&b->re), 1);
        im.v = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loaddup_pd(&a->im)),
                                    _mm_loaddup_pd(&b->im), 1);
    }
    static void broadcast_split(const vorn_fft_complex *p, vec2 &re, vec2 &im) {
        re.v = _mm256_broadcast_sd(&p->re);
        im.v = _mm256_broadcast_sd(&p->im);
    }
    void store(vorn_fft_complex *p) const { _mm256_storeu_pd(&p->re, v); }
    void store_strided(vorn_fft_complex *p, ptrdiff_t stride) const {
        _mm_storeu_pd(&p->re, _mm256_castpd256_pd128(v));
        _mm_storeu_pd(&p[stride].re, _mm256_extractf128_pd(v, 1));
    }
    void store_lanes(vorn_fft_complex *const *base, ptrdiff_t i) const {
        _mm_storeu_pd(&base[0][i].re, _mm256_castpd256_pd128(v));
        _mm_storeu_pd(&base[1][i].re, _mm256_extractf128_pd(v, 1));
    }

    friend vec2 operator+(vec2 a, vec2 b) { return {_mm256_add_pd(a.v, b.v)}; }
    friend vec2 operator-(vec2 a, vec2 b) { return {_mm256_sub_pd(a.v, b.v)}; }
    friend vec2 operator*(vec2 a, vec2 b) { return {_mm256_mul_pd(a.v, b.v)}; }
    static vec2 negate(vec2 a) { return {_mm256_xor_pd(a.v, _mm256_set1_pd(-0.0))}; }

    static vec2 dup_re(vec2 a) { return {_mm256_movedup_pd(a.v)}; }
    static vec2 dup_im(vec2 a) { return {_mm256_permute_pd(a.v, 0xF)}; }
    static vec2 swap(vec2 a) { return {_mm256_permute_pd(a.v, 0x5)}; }
    static vec2 blend_re_im(vec2 a, vec2 b) { return {_mm256_blend_pd(a.v, b.v, 0xA)}; }
    static vec2 addsub(vec2 a, vec2 b) { return {_mm256_addsub_pd(a.v, b.v)}; }
    // The samples of a and b in split form: re holds their real parts and im their imaginary
    // parts, in the order a0, b0, a1, b1, ... (sample i of a and of b side by side); join is
    // the inverse. Both are the same two unpacks.
    static void split(vec2 a, vec2 b, vec2 &re, vec2 &im) {
        re.v = _mm256_unpacklo_pd(a.v, b.v);
        im.v = _mm256_unpackhi_pd(a.v, b.v);
    }
    static void join(vec2 re, vec2 im, vec2 &a, vec2 &b) { split(re, im, a, b); }
    static void transpose(vec2 *rows) {
        const __m256d a = rows[0].v;
        const __m256d b = rows[1].v;
        rows[0].v = _mm256_permute2f128_pd(a, b, 0x20);
        rows[1].v = _mm256_permute2f128_pd(a, b, 0x31);
    }
};
