// Four complex samples per 512-bit register: the AVX-512F vector type of the vectorised kernels.
// Lane i holds butterfly position u + i.
//
// Included inside an anonymous namespace of a translation unit compiled for AVX-512F (never
// FMA instructions: every product and sum is its own instruction), after <immintrin.h> and the
// narrower vector types.
// AVX-512 has no add-subtract instruction: addsub forms both and blends, which gives the same
// two operations per sample.

struct vec4 {
    static constexpr int lanes = 4;
    using narrower = vec2;  // for the positions left over
    __m512d v;

    static vec4 load(const vorn_fft_complex *p) { return {_mm512_loadu_pd(&p->re)}; }
    static vec4 load_strided(const vorn_fft_complex *p, ptrdiff_t stride) {
        if (stride == 1) return load(p);
        return quad(p, p + stride, p + 2 * stride, p + 3 * stride);
    }
    static vec4 gather(const vorn_fft_complex *table, const ptrdiff_t *index) {
        return quad(table + index[0], table + index[1], table + index[2], table + index[3]);
    }
    static vec4 broadcast(const vorn_fft_complex *p) {
        const __m128 x = _mm_castpd_ps(_mm_loadu_pd(&p->re));
        return {_mm512_castps_pd(_mm512_broadcast_f32x4(x))};
    }
    static vec4 splat(double x) { return {_mm512_set1_pd(x)}; }
    static void gather_split(const vorn_fft_complex *table, const ptrdiff_t *index, vec4 &re,
                             vec4 &im) {
        const vec4 w = gather(table, index);
        re = dup_re(w);
        im = dup_im(w);
    }
    static void broadcast_split(const vorn_fft_complex *p, vec4 &re, vec4 &im) {
        re.v = _mm512_set1_pd(p->re);
        im.v = _mm512_set1_pd(p->im);
    }
    void store(vorn_fft_complex *p) const { _mm512_storeu_pd(&p->re, v); }
    // Lanes 0 .. n - 1 (0 <= n <= 4) to p[0 .. n - 1], in one masked store: the memory of the
    // lanes left out is not touched.
    void store_first(vorn_fft_complex *p, ptrdiff_t n) const {
        _mm512_mask_storeu_pd(&p->re, static_cast<__mmask8>((1u << (2 * n)) - 1), v);
    }
    void store_strided(vorn_fft_complex *p, ptrdiff_t stride) const {
        const __m256d lo = _mm512_castpd512_pd256(v);
        const __m256d hi = _mm512_extractf64x4_pd(v, 1);
        _mm_storeu_pd(&p->re, _mm256_castpd256_pd128(lo));
        _mm_storeu_pd(&p[stride].re, _mm256_extractf128_pd(lo, 1));
        _mm_storeu_pd(&p[2 * stride].re, _mm256_castpd256_pd128(hi));
        _mm_storeu_pd(&p[3 * stride].re, _mm256_extractf128_pd(hi, 1));
    }
    void store_lanes(vorn_fft_complex *const *base, ptrdiff_t i) const {
        const __m256d lo = _mm512_castpd512_pd256(v);
        const __m256d hi = _mm512_extractf64x4_pd(v, 1);
        _mm_storeu_pd(&base[0][i].re, _mm256_castpd256_pd128(lo));
        _mm_storeu_pd(&base[1][i].re, _mm256_extractf128_pd(lo, 1));
        _mm_storeu_pd(&base[2][i].re, _mm256_castpd256_pd128(hi));
        _mm_storeu_pd(&base[3][i].re, _mm256_extractf128_pd(hi, 1));
    }

    friend vec4 operator+(vec4 a, vec4 b) { return {_mm512_add_pd(a.v, b.v)}; }
    friend vec4 operator-(vec4 a, vec4 b) { return {_mm512_sub_pd(a.v, b.v)}; }
    friend vec4 operator*(vec4 a, vec4 b) { return {_mm512_mul_pd(a.v, b.v)}; }
    static vec4 negate(vec4 a) {
        return {_mm512_castsi512_pd(_mm512_xor_si512(
            _mm512_castpd_si512(a.v), _mm512_castpd_si512(_mm512_set1_pd(-0.0))))};
    }

    static vec4 dup_re(vec4 a) { return {_mm512_movedup_pd(a.v)}; }
    static vec4 dup_im(vec4 a) { return {_mm512_permute_pd(a.v, 0xFF)}; }
    static vec4 swap(vec4 a) { return {_mm512_permute_pd(a.v, 0x55)}; }
    static vec4 blend_re_im(vec4 a, vec4 b) { return {_mm512_mask_blend_pd(0xAA, a.v, b.v)}; }
    static vec4 addsub(vec4 a, vec4 b) {
        return {_mm512_mask_blend_pd(0xAA, _mm512_sub_pd(a.v, b.v), _mm512_add_pd(a.v, b.v))};
    }
    // The samples of a and b in split form: re holds their real parts and im their imaginary
    // parts, in the order a0, b0, a1, b1, ... (sample i of a and of b side by side); join is
    // the inverse. Both are the same two unpacks.
    static void split(vec4 a, vec4 b, vec4 &re, vec4 &im) {
        re.v = _mm512_unpacklo_pd(a.v, b.v);
        im.v = _mm512_unpackhi_pd(a.v, b.v);
    }
    static void join(vec4 re, vec4 im, vec4 &a, vec4 &b) { split(re, im, a, b); }
    static void transpose(vec4 *rows) {
        const __m512d t0 = _mm512_shuffle_f64x2(rows[0].v, rows[1].v, 0x44);
        const __m512d t1 = _mm512_shuffle_f64x2(rows[0].v, rows[1].v, 0xEE);
        const __m512d t2 = _mm512_shuffle_f64x2(rows[2].v, rows[3].v, 0x44);
        const __m512d t3 = _mm512_shuffle_f64x2(rows[2].v, rows[3].v, 0xEE);
        rows[0].v = _mm512_shuffle_f64x2(t0, t2, 0x88);
        rows[1].v = _mm512_shuffle_f64x2(t0, t2, 0xDD);
        rows[2].v = _mm512_shuffle_f64x2(t1, t3, 0x88);
        rows[3].v = _mm512_shuffle_f64x2(t1, t3, 0xDD);
    }

private:
    static vec4 quad(const vorn_fft_complex *a, const vorn_fft_complex *b,
                     const vorn_fft_complex *c, const vorn_fft_complex *d) {
        const __m256d lo = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&a->re)),
                                                _mm_loadu_pd(&b->re), 1);
        const __m256d hi = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&c->re)),
                                                _mm_loadu_pd(&d->re), 1);
        return {_mm512_insertf64x4(_mm512_castpd256_pd512(lo), hi, 1)};
    }
};
