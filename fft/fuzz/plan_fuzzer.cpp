// Fuzzes the plan constructors of vornfft-double (complex, real-input, multi-dimensional complex
// and real, and the plan cache) with arbitrary lengths, dimension lists, direction flags and byte
// counts, then runs a transform with every plan it builds.
//
// For each input:
//   1. A size query (null buffer) returns null and reports exactly the memory need that the
//      public header's formula gives; for an input the constructor refuses it leaves the byte
//      count as it was.
//   2. A heap buffer short of the need, offered with its true size, gives null, the need in the
//      byte count, and not one byte written.
//   3. A heap buffer of exactly the need (AddressSanitizer then sees a write one byte past it)
//      receives the plan at its first byte; bytes past the need in a larger buffer stay as they
//      were.
//   4. A transform with the plan, on heap arrays of exactly the documented sizes, keeps a
//      complex plan unchanged, writes nothing for a plan of the other direction, and leaves in
//      bin 0 (forward) or sample 0 (inverse) the plain sum that the transform must give there.
// Any violation aborts with a message, which libFuzzer reports as a crash with its input.
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "vornfft.h"

namespace {

// Largest block the fuzzer builds and largest transform it runs (in complex multiply-adds),
// so that every input finishes in milliseconds.
constexpr uint64_t kMaxBlockBytes = 1u << 20;
constexpr uint64_t kMaxTransformWork = 1u << 20;
constexpr int32_t kMaxDimensions = 6;
constexpr int32_t kManyDimensions = 40;
constexpr unsigned char kUntouched = 0xA5;

[[noreturn]] void fail(const char *what) {
    fprintf(stderr, "plan fuzzer: %s\n", what);
    abort();
}

void check(bool condition, const char *what) {
    if (!condition) fail(what);
}

// Reads the fuzz input front to back; past its end every read gives 0.
class byte_reader {
public:
    byte_reader(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint8_t u8() { return position_ < size_ ? data_[position_++] : 0; }
    uint16_t u16() { return static_cast<uint16_t>(u8() | (u8() << 8)); }
    uint32_t u32() { return static_cast<uint32_t>(u16()) | (static_cast<uint32_t>(u16()) << 16); }

private:
    const uint8_t *data_;
    size_t size_;
    size_t position_ = 0;
};

// A length: mostly small and medium values, sometimes any 32-bit value, sometimes one next to a
// limit of the supported ranges.
int32_t read_length(byte_reader &in) {
    static const int32_t limits[] = {268435439, 214748350, 65536, INT32_MAX, INT32_MIN, -1, 0, 1};
    switch (in.u8() % 5) {
        case 0: return in.u8();
        case 1: return in.u8() % 64 + 1;
        case 2: return in.u16();
        case 3: return static_cast<int32_t>(in.u32());
        default: {
            const int32_t base = limits[in.u8() % 8];
            const int32_t delta = static_cast<int8_t>(in.u8()) % 4;
            return static_cast<int32_t>(static_cast<uint32_t>(base) + static_cast<uint32_t>(delta));
        }
    }
}

int32_t read_flag(byte_reader &in) {
    switch (in.u8() % 4) {
        case 0: return 0;
        case 1: return 1;
        case 2: return -1;
        default: return static_cast<int32_t>(in.u32());
    }
}

uint64_t round_up_8(uint64_t bytes) { return (bytes + 7u) & ~uint64_t{7}; }

// The memory needs documented in vornfft.h; 0 for input the constructor refuses.
uint64_t fits(uint64_t bytes) { return bytes <= UINT32_MAX ? bytes : 0; }

uint64_t complex_need(int32_t length) {
    if (length < 1) return 0;
    return fits(264u + 16u * static_cast<uint64_t>(length));
}

uint64_t real_need(int32_t n) {
    if (n < 2 || n % 2 != 0) return 0;
    const uint64_t m = static_cast<uint64_t>(n / 2);
    return fits(round_up_8(3 * sizeof(void *)) + 264u + 16u * m + 16u * (3u * m / 2u));
}

// Also gives the point count P.
uint64_t nd_need(const int32_t *lengths, int32_t count, uint64_t *points) {
    if (count < 0 || (count > 0 && lengths == nullptr)) return 0;
    uint64_t p = 1;
    uint64_t plans = 0;
    for (int32_t i = 0; i < count; ++i) {
        if (lengths[i] < 1) return 0;
        p *= static_cast<uint64_t>(lengths[i]);
        if (p > INT32_MAX) return 0;
        plans += 264u + 16u * static_cast<uint64_t>(lengths[i]);
    }
    *points = p;
    return fits(round_up_8(sizeof(vorn_fftnd_plan)) +
                round_up_8(static_cast<uint64_t>(count) * (sizeof(void *) + 4u)) + 16u * p + plans);
}

uint64_t ndr_need(const int32_t *lengths, int32_t count) {
    if (count < 1 || lengths == nullptr) return 0;
    const uint64_t row = real_need(lengths[count - 1]);
    uint64_t outer_points = 0;
    const uint64_t outer = nd_need(lengths, count - 1, &outer_points);
    if (row == 0 || outer == 0) return 0;
    const uint64_t r2 = static_cast<uint64_t>(lengths[count - 1]) + 2u;
    const uint64_t o = outer_points;
    return fits(round_up_8(sizeof(vorn_fftndr_plan)) + row + outer +
                8u * (r2 * o + (2u * o > r2 ? 2u * o : r2)));
}

// Work of one complex transform with `plan`: its length times the sum of its radices.
uint64_t transform_work(const vorn_fft_plan *plan) {
    uint64_t radices = 0;
    for (const vorn_fft_stage *stage = plan->stages;; ++stage) {
        radices += static_cast<uint64_t>(stage->radix);
        if (stage->sub_length == 1) break;
    }
    return static_cast<uint64_t>(plan->length) * (radices + 1);
}

// A heap array of exactly `count` elements, so that AddressSanitizer sees any access past it.
template <typename T>
struct exact_array {
    explicit exact_array(size_t count) : size(count) {
        data = static_cast<T *>(malloc(count == 0 ? 1 : count * sizeof(T)));
        check(data != nullptr, "test allocation failed");
    }
    ~exact_array() { free(data); }
    exact_array(const exact_array &) = delete;
    exact_array &operator=(const exact_array &) = delete;
    T *data;
    size_t size;
};

// Small integer samples drawn from a seed of the input: exact sums, no overflow, no NaN.
struct sample_source {
    uint32_t state;
    double next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(static_cast<int32_t>(state % 255u) - 127);
    }
};

void fill(vorn_fft_complex *values, size_t count, sample_source &source) {
    for (size_t i = 0; i < count; ++i) values[i] = vorn_fft_complex{source.next(), source.next()};
}

void fill(double *values, size_t count, sample_source &source) {
    for (size_t i = 0; i < count; ++i) values[i] = source.next();
}

bool all_bytes(const void *memory, size_t bytes, unsigned char value) {
    const unsigned char *p = static_cast<const unsigned char *>(memory);
    for (size_t i = 0; i < bytes; ++i) {
        if (p[i] != value) return false;
    }
    return true;
}

// True when `got` equals the exact sum `expected` to the rounding the transform may add.
bool near_sum(double got, double expected, double magnitude) {
    return fabs(got - expected) <= 1e-9 * (magnitude + 1.0);
}

// One constructor call through the sizing protocol: size query, short buffer, exact buffer,
// library-allocated block. `build` is called as build(buffer, byte_count_pointer).
template <typename Build>
void *check_sizing(byte_reader &in, uint64_t expected_need, Build build, exact_array<unsigned char> **block) {
    uint32_t count = in.u32();
    const uint32_t sentinel = count;
    check(build(nullptr, &count) == nullptr, "a size query built a plan");
    if (expected_need == 0) {
        check(count == sentinel, "refused input changed the byte count");
        check(build(nullptr, nullptr) == nullptr, "refused input built a plan with malloc");
        return nullptr;
    }
    check(count == expected_need, "the reported memory need differs from the documented one");
    if (expected_need > kMaxBlockBytes) return nullptr;
    const size_t need = static_cast<size_t>(expected_need);

    // A buffer short of the need, offered with its true size.
    const size_t short_by = 1 + in.u16() % need;
    {
        exact_array<unsigned char> small(need - short_by);
        memset(small.data, kUntouched, small.size);
        count = static_cast<uint32_t>(small.size);
        check(build(small.data, &count) == nullptr, "a short buffer received a plan");
        check(count == need, "a short buffer did not get the memory need");
        check(all_bytes(small.data, small.size, kUntouched), "a short buffer was written");
    }

    // A buffer of exactly the need, or a little larger whose tail must stay untouched.
    const size_t extra = in.u8() % 4 == 0 ? in.u8() % 64 : 0;
    auto *buffer = new exact_array<unsigned char>(need + extra);
    memset(buffer->data, kUntouched, buffer->size);
    count = static_cast<uint32_t>(buffer->size);
    void *plan = build(buffer->data, &count);
    check(plan == buffer->data, "a large enough buffer did not receive the plan at its start");
    check(count == need, "building in a buffer reported another memory need");
    check(all_bytes(buffer->data + need, extra, kUntouched), "a plan was written past its need");

    // The library's own block, released with one free.
    void *own = build(reinterpret_cast<void *>(buffer->data), nullptr);
    check(own != nullptr && own != buffer->data, "the malloc path failed or used the buffer");
    free(own);
    *block = buffer;
    return plan;
}

void run_complex(vorn_fft_plan *plan, byte_reader &in, sample_source &source) {
    if (transform_work(plan) > kMaxTransformWork) return;
    const size_t length = static_cast<size_t>(plan->length);
    const int32_t stride = 1 + in.u8() % 3;
    const bool in_place = in.u8() % 2 == 0;
    std::vector<unsigned char> plan_bytes(complex_need(plan->length));
    memcpy(plan_bytes.data(), plan, plan_bytes.size());

    exact_array<vorn_fft_complex> input((length - 1) * static_cast<size_t>(stride) + 1);
    fill(input.data, input.size, source);
    double sum_re = 0.0, sum_im = 0.0, magnitude = 0.0;
    for (size_t i = 0; i < length; ++i) {
        sum_re += input.data[i * stride].re;
        sum_im += input.data[i * stride].im;
        magnitude += fabs(input.data[i * stride].re) + fabs(input.data[i * stride].im);
    }
    exact_array<vorn_fft_complex> separate(length);
    vorn_fft_complex *out = in_place ? input.data : separate.data;
    if (stride == 1 && in.u8() % 2 == 0) {
        vorn_fft(plan, input.data, out);
    } else {
        vorn_fft_stride(plan, input.data, out, stride);
    }
    check(memcmp(plan_bytes.data(), plan, plan_bytes.size()) == 0, "a transform changed its plan");
    check(near_sum(out[0].re, sum_re, magnitude) && near_sum(out[0].im, sum_im, magnitude),
          "bin 0 of a complex transform is not the sum of the input");
}

void run_real(vorn_fftr_plan *plan, byte_reader &in, sample_source &source) {
    const vorn_fft_plan *half = plan->half_plan;
    if (2 * transform_work(half) > kMaxTransformWork) return;
    const size_t m = static_cast<size_t>(half->length);
    const bool shared = in.u8() % 2 == 0;
    // Real and complex side in one array sized for the complex side, or in two arrays.
    exact_array<vorn_fft_complex> complex_side(m + 1);
    exact_array<double> real_side(shared ? 0 : 2 * m);
    double *time = shared ? reinterpret_cast<double *>(complex_side.data) : real_side.data;
    vorn_fft_complex *freq = complex_side.data;

    if (half->inverse_flag == 0) {
        fill(time, 2 * m, source);
        double sum = 0.0, alternating = 0.0, magnitude = 0.0;
        for (size_t i = 0; i < 2 * m; ++i) {
            sum += time[i];
            alternating += i % 2 == 0 ? time[i] : -time[i];
            magnitude += fabs(time[i]);
        }
        std::vector<unsigned char> before(2 * m * sizeof(double));
        memcpy(before.data(), time, before.size());
        vorn_fftri(plan, freq, time);  // the other direction: nothing may be written
        check(memcmp(before.data(), time, before.size()) == 0, "vorn_fftri ran a forward plan");
        vorn_fftr(plan, time, freq);
        check(near_sum(freq[0].re, sum, magnitude) && freq[0].im == 0.0,
              "bin 0 of a real transform is not the sum of the input");
        check(near_sum(freq[m].re, alternating, magnitude) && freq[m].im == 0.0,
              "the last bin of a real transform is not the alternating sum");
    } else {
        fill(freq, m + 1, source);
        double expected = freq[0].re + freq[m].re, magnitude = fabs(expected);
        for (size_t k = 1; k < m; ++k) {
            expected += 2.0 * freq[k].re;
            magnitude += 2.0 * fabs(freq[k].re);
        }
        std::vector<unsigned char> before((m + 1) * sizeof(vorn_fft_complex));
        memcpy(before.data(), freq, before.size());
        vorn_fftr(plan, time, freq);  // the other direction: nothing may be written
        check(memcmp(before.data(), freq, before.size()) == 0, "vorn_fftr ran an inverse plan");
        vorn_fftri(plan, freq, time);
        check(near_sum(time[0], expected, magnitude),
              "sample 0 of an inverse real transform is not the sum of the spectrum");
    }
}

void run_nd(vorn_fftnd_plan *plan, byte_reader &in, sample_source &source) {
    uint64_t work = 0;
    for (int32_t i = 0; i < plan->dim_count; ++i) {
        const vorn_fft_plan *dim = plan->dim_plans[i];
        work += transform_work(dim) * (static_cast<uint64_t>(plan->point_count) / dim->length);
    }
    if (work + static_cast<uint64_t>(plan->point_count) > kMaxTransformWork) return;
    const size_t points = static_cast<size_t>(plan->point_count);
    const bool in_place = in.u8() % 2 == 0;
    exact_array<vorn_fft_complex> input(points), separate(points);
    fill(input.data, points, source);
    double sum_re = 0.0, sum_im = 0.0, magnitude = 0.0;
    for (size_t i = 0; i < points; ++i) {
        sum_re += input.data[i].re;
        sum_im += input.data[i].im;
        magnitude += fabs(input.data[i].re) + fabs(input.data[i].im);
    }
    vorn_fft_complex *out = in_place ? input.data : separate.data;
    vorn_fftnd(plan, input.data, out);
    check(near_sum(out[0].re, sum_re, magnitude) && near_sum(out[0].im, sum_im, magnitude),
          "bin 0 of a multi-dimensional transform is not the sum of the input");
}

void run_nd_real(vorn_fftndr_plan *plan, byte_reader &in, sample_source &source) {
    const size_t rows = static_cast<size_t>(plan->outer_count);
    const size_t r = static_cast<size_t>(plan->real_len);
    const size_t bins = r / 2 + 1;
    const vorn_fftnd_plan *outer = plan->outer_plan;
    uint64_t work = 2 * rows * transform_work(plan->row_plan->half_plan);
    for (int32_t i = 0; i < outer->dim_count; ++i) {
        const vorn_fft_plan *dim = outer->dim_plans[i];
        work += bins * transform_work(dim) * (rows / static_cast<size_t>(dim->length));
    }
    if (work + rows * bins > kMaxTransformWork) return;

    const bool shared = in.u8() % 2 == 0;
    exact_array<vorn_fft_complex> complex_side(rows * bins);
    exact_array<double> real_side(shared ? 0 : rows * r);
    double *time = shared ? reinterpret_cast<double *>(complex_side.data) : real_side.data;
    vorn_fft_complex *freq = complex_side.data;
    const bool forward = plan->row_plan->half_plan->inverse_flag == 0;
    if (forward) {
        fill(time, rows * r, source);
        double sum = 0.0, magnitude = 0.0;
        for (size_t i = 0; i < rows * r; ++i) {
            sum += time[i];
            magnitude += fabs(time[i]);
        }
        std::vector<unsigned char> before(rows * r * sizeof(double));
        memcpy(before.data(), time, before.size());
        vorn_fftndri(plan, freq, time);  // the other direction: nothing may be written
        check(memcmp(before.data(), time, before.size()) == 0, "vorn_fftndri ran a forward plan");
        vorn_fftndr(plan, time, freq);
        check(near_sum(freq[0].re, sum, magnitude) && fabs(freq[0].im) <= 1e-9 * (magnitude + 1),
              "bin 0 of a multi-dimensional real transform is not the sum of the input");
    } else {
        fill(freq, rows * bins, source);
        // Sample 0 is the sum of the whole spectrum, the last dimension extended by symmetry.
        double expected = 0.0, magnitude = 0.0;
        for (size_t i = 0; i < rows; ++i) {
            for (size_t k = 0; k < bins; ++k) {
                const double weight = (k == 0 || k == bins - 1) ? 1.0 : 2.0;
                expected += weight * freq[i * bins + k].re;
                magnitude += weight * fabs(freq[i * bins + k].re);
            }
        }
        std::vector<unsigned char> before(rows * bins * sizeof(vorn_fft_complex));
        memcpy(before.data(), freq, before.size());
        vorn_fftndr(plan, time, freq);  // the other direction: nothing may be written
        check(memcmp(before.data(), freq, before.size()) == 0, "vorn_fftndr ran an inverse plan");
        vorn_fftndri(plan, freq, time);
        check(near_sum(time[0], expected, magnitude),
              "sample 0 of an inverse multi-dimensional real transform is not the spectrum's sum");
    }
}

// A dimension list of exactly `count` entries on the heap (or none for a count below 1, or a
// null list when the input asks for one).
struct dimension_list {
    int32_t count = 0;
    exact_array<int32_t> lengths;
    const int32_t *pointer;
    dimension_list(byte_reader &in, int32_t count_)
        : count(count_), lengths(count_ > 0 ? static_cast<size_t>(count_) : 0) {
        for (int32_t i = 0; i < count; ++i) {
            const bool unit = count > kMaxDimensions && in.u8() % 8 != 0;
            lengths.data[i] = unit ? 1 : read_length(in);
        }
        pointer = in.u8() % 16 == 0 ? nullptr : lengths.data;
    }
};

int32_t read_dimension_count(byte_reader &in) {
    const uint8_t choice = in.u8();
    if (choice < 240) return choice % (kMaxDimensions + 1);
    // Many dimensions (most of them of length 1), or a negative count.
    static const int32_t odd[] = {-1, INT32_MIN, kManyDimensions, kManyDimensions / 2};
    return odd[choice % 4];
}

void fuzz_cache(byte_reader &in, sample_source &source) {
    const int32_t length = read_length(in);
    const bool inverse = in.u8() % 2 != 0;
    if (length < 1 || complex_need(length) == 0 || complex_need(length) > kMaxBlockBytes) {
        // Refused lengths: nothing written (the arrays are a single sample; nothing is read).
        exact_array<vorn_fft_complex> one(1);
        one.data[0] = vorn_fft_complex{3.0, -3.0};
        if (length < 1 || complex_need(length) == 0) {
            (inverse ? vfc_ifft : vfc_fft)(length, one.data, one.data);
            check(one.data[0].re == 3.0 && one.data[0].im == -3.0,
                  "the cache wrote for a refused length");
        }
        return;
    }
    vorn_fft_plan *plan = vorn_fft_alloc(length, inverse ? 1 : 0, nullptr, nullptr);
    check(plan != nullptr, "a supported length was refused");
    const bool cheap = transform_work(plan) <= kMaxTransformWork;
    if (cheap) {
        exact_array<vorn_fft_complex> input(static_cast<size_t>(length)), direct(input.size),
            cached(input.size);
        fill(input.data, input.size, source);
        vorn_fft(plan, input.data, direct.data);
        (inverse ? vfc_ifft : vfc_fft)(length, input.data, cached.data);
        check(memcmp(direct.data, cached.data, input.size * sizeof(vorn_fft_complex)) == 0,
              "a cached plan gives another result than a plan of its own");
    }
    free(plan);
    if (in.u8() % 2 == 0) vfc_cleanup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    byte_reader in(data, size);
    const uint8_t constructor = in.u8() % 5;
    sample_source source{in.u32() | 1u};
    exact_array<unsigned char> *block = nullptr;

    switch (constructor) {
        case 0: {
            const int32_t length = read_length(in);
            const int32_t flag = read_flag(in);
            void *plan = check_sizing(in, complex_need(length), [&](void *buffer, uint32_t *count) {
                return static_cast<void *>(vorn_fft_alloc(length, flag, buffer, count));
            }, &block);
            if (plan != nullptr) {
                auto *complex_plan = static_cast<vorn_fft_plan *>(plan);
                check(complex_plan->length == length && complex_plan->inverse_flag == flag,
                      "a complex plan does not hold its length and flag as given");
                run_complex(complex_plan, in, source);
            }
            break;
        }
        case 1: {
            const int32_t n = read_length(in);
            const int32_t flag = read_flag(in);
            void *plan = check_sizing(in, real_need(n), [&](void *buffer, uint32_t *count) {
                return static_cast<void *>(vorn_fftr_alloc(n, flag, buffer, count));
            }, &block);
            if (plan != nullptr) run_real(static_cast<vorn_fftr_plan *>(plan), in, source);
            break;
        }
        case 2: {
            dimension_list dims(in, read_dimension_count(in));
            const int32_t flag = read_flag(in);
            uint64_t points = 0;
            void *plan = check_sizing(in, nd_need(dims.pointer, dims.count, &points),
                                      [&](void *buffer, uint32_t *count) {
                return static_cast<void *>(
                    vorn_fftnd_alloc(dims.pointer, dims.count, flag, buffer, count));
            }, &block);
            if (plan != nullptr) run_nd(static_cast<vorn_fftnd_plan *>(plan), in, source);
            break;
        }
        case 3: {
            dimension_list dims(in, read_dimension_count(in));
            const int32_t flag = read_flag(in);
            void *plan = check_sizing(in, ndr_need(dims.pointer, dims.count),
                                      [&](void *buffer, uint32_t *count) {
                return static_cast<void *>(
                    vorn_fftndr_alloc(dims.pointer, dims.count, flag, buffer, count));
            }, &block);
            if (plan != nullptr) run_nd_real(static_cast<vorn_fftndr_plan *>(plan), in, source);
            break;
        }
        default:
            fuzz_cache(in, source);
            break;
    }
    delete block;
    return 0;
}
