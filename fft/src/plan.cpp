// Complex plans: the sizing protocol, the twiddle table and the stage list.
#include "memory.h"
#include "plan_layout.h"
#include "sincos.h"

namespace vornfft {

void *obtain_plan_block(uint32_t need, void *buffer, uint32_t *buffer_size) {
    if (buffer_size == nullptr) return allocate(need);
    void *block = (buffer != nullptr && *buffer_size >= need) ? buffer : nullptr;
    *buffer_size = need;
    return block;
}

namespace {

// Entry k is exp(-2*pi*i*k/length) for a forward plan and its conjugate for an inverse one: the
// phase is k times the double nearest -2*pi, divided by the length, and negated (times -1.0) for
// an inverse plan; the entry is its cosine and sine, each correctly rounded.
void fill_twiddles(vorn_fft_plan *plan) {
    const double minus_two_pi = -6.283185307179586;
    const int32_t length = plan->length;
    const bool inverse = plan->inverse_flag != 0;
    fill_cos_sin(plan->twiddle_table, length, [=](int32_t k) {
        const double phase = (static_cast<double>(k) * minus_two_pi) / static_cast<double>(length);
        return inverse ? phase * -1.0 : phase;
    });
}

// The largest r with r * r <= n, for n >= 1: the floor of the square root of n, which is what
// the double square root rounded down gives for every 32-bit n, without the C library.
int32_t integer_square_root(int32_t n) {
    uint32_t r = 0;
    for (uint32_t bit = uint32_t{1} << 15; bit != 0; bit >>= 1) {
        const uint32_t candidate = r | bit;
        if (candidate * candidate <= static_cast<uint32_t>(n)) r = candidate;
    }
    return static_cast<int32_t>(r);
}

// Splits the length into stages by trial division: all factors 4 first, then at most one 2, then
// the odd primes in increasing order. The trial radix is never reset, and once it passes the
// square root of the requested length the remaining cofactor becomes the last stage whole.
void factorize_length(vorn_fft_plan *plan) {
    int32_t n = plan->length;
    const int32_t bound = integer_square_root(n);
    int32_t p = 4;
    vorn_fft_stage *stage = plan->stages;
    do {
        while (n % p != 0) {
            switch (p) {
                case 4: p = 2; break;
                case 2: p = 3; break;
                default: p += 2; break;
            }
            if (p > bound) p = n;
        }
        n /= p;
        stage->radix = p;
        stage->sub_length = n;
        ++stage;
    } while (n > 1);
}

}  // namespace

void build_complex_plan(vorn_fft_plan *plan, int32_t length, int32_t inverse_flag) {
    plan->length = length;
    plan->inverse_flag = inverse_flag;
    fill_twiddles(plan);
    factorize_length(plan);
}

}  // namespace vornfft

extern "C" {

VORNFFT_API vorn_fft_plan *vorn_fft_alloc(int32_t length, int32_t inverse_flag, void *buffer,
                                          uint32_t *buffer_size) {
    using namespace vornfft;
    const uint64_t need = complex_plan_need(length);
    if (length < 1 || !fits_byte_count(need)) return nullptr;
    void *block = obtain_plan_block(static_cast<uint32_t>(need), buffer, buffer_size);
    if (block == nullptr) return nullptr;
    vorn_fft_plan *plan = static_cast<vorn_fft_plan *>(block);
    build_complex_plan(plan, length, inverse_flag);
    return plan;
}

VORNFFT_API void vorn_fft_cleanup(void) {}

}  // extern "C"
