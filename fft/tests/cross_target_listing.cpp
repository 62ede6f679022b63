/*
 * Builds the table of transform cases and turns one into its line of text. listing_cases pairs a
 * name with a closure that holds its length or shape, direction and layout, so no transform runs
 * until listing_line calls the closure. listing_line seeds the inputs from the case's name, and
 * the closure passes them to one of the *_result helpers, which draws values, runs the transform
 * and hashes the output. Names therefore decide the input data as well as the label: rewording one
 * changes its hash.
 */
#include "cross_target_listing.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace cross_target {
namespace {

using C = vorn_fft_complex;
using NdPlanPtr = std::unique_ptr<vorn_fftnd_plan, FreeDeleter>;
using NdRealPlanPtr = std::unique_ptr<vorn_fftndr_plan, FreeDeleter>;
using Dims = std::vector<int32_t>;

// Stands where the hash would, so a plan that could not be built shows up as a differing line
// instead of a crash.
const std::string kNoPlan = "no-plan";

// Zero-padded to a fixed width: 0xab gives fourteen zeros and then "ab". The buffer holds 16
// digits and the terminating null, and PRIx64 matches uint64_t on targets where its underlying
// type differs.
std::string hex(std::uint64_t value) {
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, value);
    return text;
}

// Draws the real part before the imaginary part, element by element. The order is part of the
// recorded results, since swapping the draws would give the transform other data.
std::vector<C> complex_inputs(FixedInputs &inputs, std::size_t count) {
    std::vector<C> values(count);
    for (C &value : values) {
        value.re = inputs.next();
        value.im = inputs.next();
    }
    return values;
}

std::vector<double> real_inputs(FixedInputs &inputs, std::size_t count) {
    std::vector<double> values(count);
    for (double &value : values) value = inputs.next();
    return values;
}

// Feeds the parts to the hash one double at a time in index order, so both the values and their
// positions count.
std::string hash_of(const std::vector<C> &values) {
    Fnv1a hash;
    for (const C &value : values) {
        hash.add(value.re);
        hash.add(value.im);
    }
    return hex(hash.value());
}

std::string hash_of(const std::vector<double> &values) {
    Fnv1a hash;
    for (double value : values) hash.add(value);
    return hex(hash.value());
}

const char *direction(int32_t inverse_flag) { return inverse_flag != 0 ? "inverse" : "forward"; }

std::string shape_text(const Dims &dims) {
    std::string text;
    for (std::size_t i = 0; i < dims.size(); ++i) text += (i ? "x" : "") + std::to_string(dims[i]);
    return text;
}

// Multiplies in size_t, so the count is not limited to the range of the int32_t lengths.
std::size_t product(const Dims &dims) {
    std::size_t count = 1;
    for (int32_t length : dims) count *= static_cast<std::size_t>(length);
    return count;
}

// Trial division that strips each factor as it is found. For 74, p = 2 leaves 37, the loop ends
// once p * p exceeds 37, and the remaining 37 is the answer. For 1024 nothing above 1 remains, so
// the last divisor, 2, is returned; 1 gives 1.
int32_t largest_prime_factor(int32_t n) {
    int32_t largest = 1;
    for (int32_t p = 2; p * p <= n; ++p) {
        while (n % p == 0) {
            largest = p;
            n /= p;
        }
    }
    return n > 1 ? n : largest;
}

// Both conditions must hold: 1028 = 4 * 257 is slow, 2048 = 2^11 is not, and 97 is too short to
// count.
bool slow_when_emulated(int32_t complex_length) {
    return complex_length > 1024 && largest_prime_factor(complex_length) > 32;
}

// How a complex case hands its input to the library.
enum class Layout { out_of_place, in_place, stride_3 };

std::string complex_result(int32_t n, int32_t inverse_flag, Layout layout, FixedInputs &inputs) {
    const PlanPtr plan(vorn_fft_alloc(n, inverse_flag, nullptr, nullptr));
    if (!plan) return kNoPlan;
    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<C> in = complex_inputs(inputs, count), out(count);
    switch (layout) {
        case Layout::out_of_place:
            vorn_fft(plan.get(), in.data(), out.data());
            break;
        case Layout::in_place:
            vorn_fft(plan.get(), in.data(), in.data());
            // The transform overwrote its input, so the result is copied to where the shared
            // hashing below expects it.
            out = in;
            break;
        case Layout::stride_3: {
            // The gaps hold a filler value unlike zero, so reading an element between the strided
            // ones would disturb the hash. Input i sits at index 3 * i.
            std::vector<C> strided(3 * count, C{-7.0, 7.0});
            for (std::size_t i = 0; i < count; ++i) strided[3 * i] = in[i];
            vorn_fft_stride(plan.get(), strided.data(), out.data(), 3);
            break;
        }
    }
    return hash_of(out);
}

// Takes no plan of its own: the vfc_ calls are given only the length, so this helper has no
// "no-plan" result.
std::string cached_result(int32_t n, int32_t inverse_flag, FixedInputs &inputs) {
    const std::size_t count = static_cast<std::size_t>(n);
    std::vector<C> in = complex_inputs(inputs, count), out(count);
    (inverse_flag != 0 ? vfc_ifft : vfc_fft)(n, in.data(), out.data());
    vfc_cleanup();  // so that the next such case builds its plan through the cache again
    return hash_of(out);
}

std::string real_result(int32_t n, int32_t inverse_flag, FixedInputs &inputs) {
    const RealPlanPtr plan(vorn_fftr_alloc(n, inverse_flag, nullptr, nullptr));
    if (!plan) return kNoPlan;
    // A real signal of n samples has n / 2 + 1 spectrum bins: 2048 samples give 1025.
    const std::size_t samples = static_cast<std::size_t>(n), bins = samples / 2 + 1;
    if (inverse_flag == 0) {
        const std::vector<double> time = real_inputs(inputs, samples);
        std::vector<C> freq(bins);
        vorn_fftr(plan.get(), time.data(), freq.data());
        return hash_of(freq);
    }
    // Fills every bin with arbitrary values, including the imaginary parts of the first and last
    // bins, which would be zero in the spectrum of a real signal. The hash thus also depends on
    // how the inverse treats those parts.
    const std::vector<C> freq = complex_inputs(inputs, bins);
    std::vector<double> time(samples);
    vorn_fftri(plan.get(), freq.data(), time.data());
    return hash_of(time);
}

std::string nd_complex_result(const Dims &dims, int32_t inverse_flag, FixedInputs &inputs) {
    const NdPlanPtr plan(vorn_fftnd_alloc(dims.data(), static_cast<int32_t>(dims.size()),
                                          inverse_flag, nullptr, nullptr));
    if (!plan) return kNoPlan;
    const std::vector<C> in = complex_inputs(inputs, product(dims));
    std::vector<C> out(in.size());
    vorn_fftnd(plan.get(), in.data(), out.data());
    return hash_of(out);
}

std::string nd_real_result(const Dims &dims, int32_t inverse_flag, FixedInputs &inputs) {
    const NdRealPlanPtr plan(vorn_fftndr_alloc(dims.data(), static_cast<int32_t>(dims.size()),
                                               inverse_flag, nullptr, nullptr));
    if (!plan) return kNoPlan;
    const std::size_t samples = product(dims);
    // Only the last dimension is halved. For 6x10 that is 60 / 10 * (10 / 2 + 1) = 36 bins.
    const std::size_t bins = samples / static_cast<std::size_t>(dims.back()) *
                             (static_cast<std::size_t>(dims.back()) / 2 + 1);
    if (inverse_flag == 0) {
        const std::vector<double> time = real_inputs(inputs, samples);
        std::vector<C> freq(bins);
        vorn_fftndr(plan.get(), time.data(), freq.data());
        return hash_of(freq);
    }
    const std::vector<C> freq = complex_inputs(inputs, bins);
    std::vector<double> time(samples);
    vorn_fftndri(plan.get(), freq.data(), time.data());
    return hash_of(time);
}

}  // namespace

// The test program also uses these titles as parameterised test names, so they must be distinct
// and free of spaces and punctuation.
const char *group_title(Group group) {
    switch (group) {
        case Group::complex_lengths: return "ComplexLengths1To2048";
        case Group::real_lengths: return "RealLengths2To2048";
        case Group::large_lengths: return "LargeLengths";
        case Group::multi_dimensional: return "MultiDimensional";
        case Group::call_variants: return "InPlaceStridedAndCached";
    }
    return "";
}

// The recorded listing is compared with these names in order, and looked up by name, so names must
// stay unique and adding, moving or renaming a case calls for a new recording. The closures
// capture by value because they outlive this function's locals.
std::vector<ListingCase> listing_cases() {
    std::vector<ListingCase> cases;
    auto add_complex = [&](Group group, int32_t n, int32_t flag, Layout layout,
                           const char *suffix) {
        cases.push_back({group, "complex " + std::to_string(n) + " " + direction(flag) + suffix,
                         slow_when_emulated(n), [=](FixedInputs &inputs) {
                             return complex_result(n, flag, layout, inputs);
                         }});
    };
    // Slowness is judged on n / 2, the length of the complex transform underneath. No real case
    // here is marked slow: halves up to 1024 are too short, and 1048576 / 2 is a power of two.
    auto add_real = [&](Group group, int32_t n, int32_t flag) {
        cases.push_back({group, "real " + std::to_string(n) + " " + direction(flag),
                         slow_when_emulated(n / 2),
                         [=](FixedInputs &inputs) { return real_result(n, flag, inputs); }});
    };
    // One helper serves both kinds of shape, with the transform passed as a function pointer.
    // Capturing dims by value copies the vector, so the case does not refer to the local shape
    // arrays below.
    auto add_nd = [&](const char *kind, const Dims &dims, int32_t flag,
                      std::string (*result)(const Dims &, int32_t, FixedInputs &)) {
        cases.push_back({Group::multi_dimensional,
                         std::string(kind) + " " + shape_text(dims) + " " + direction(flag), false,
                         [=](FixedInputs &inputs) { return result(dims, flag, inputs); }});
    };

    for (int32_t n = 1; n <= 2048; ++n) {
        for (int32_t flag : {0, 1}) {
            add_complex(Group::complex_lengths, n, flag, Layout::out_of_place, "");
        }
    }
    for (int32_t n = 2; n <= 2048; n += 2) {
        for (int32_t flag : {0, 1}) add_real(Group::real_lengths, n, flag);
    }
    // 3^10 (radix 3 only), 2^16, 100000 = 2^5 5^5, and 2^20, where the vectorised paths switch
    // to their large-transform schedule.
    for (int32_t n : {59049, 65536, 100000, 1048576}) {
        for (int32_t flag : {0, 1}) {
            add_complex(Group::large_lengths, n, flag, Layout::out_of_place, "");
        }
    }
    for (int32_t flag : {0, 1}) add_real(Group::large_lengths, 1048576, flag);

    // Complex: two to four dimensions, the general radix (7), a length whose prime factor 37
    // needs scratch, and a larger square. Real: odd half lengths (5, 37), a length of 1 in the
    // outer dimensions, and a larger shape.
    const Dims complex_shapes[] = {{8, 12}, {3, 5, 7}, {2, 3, 4, 5}, {37, 20}, {128, 128}};
    // The last dimension is even in each of these, as it is the one that gets halved.
    const Dims real_shapes[] = {{6, 10}, {5, 1, 8}, {3, 74}, {4, 3, 2, 6}, {96, 128}};
    for (const Dims &dims : complex_shapes) {
        for (int32_t flag : {0, 1}) add_nd("complex-nd", dims, flag, nd_complex_result);
    }
    for (const Dims &dims : real_shapes) {
        for (int32_t flag : {0, 1}) add_nd("real-nd", dims, flag, nd_real_result);
    }

    // Length 1000 already occurs among the complex lengths; the suffix keeps the name, and with it
    // the seed, distinct.
    add_complex(Group::call_variants, 1000, 0, Layout::in_place, " in-place");
    add_complex(Group::call_variants, 97, 1, Layout::stride_3, " stride-3");
    for (int32_t flag : {0, 1}) {
        // Pushed directly because add_complex leads to complex_result, which builds its own plan
        // instead of going through the cache.
        cases.push_back({Group::call_variants,
                         "complex 1000 " + std::string(direction(flag)) + " plan-cache", false,
                         [=](FixedInputs &inputs) { return cached_result(1000, flag, inputs); }});
    }
    return cases;
}

// Each call starts a fresh generator, so a case gives the same line whether it runs alone, in
// another order or after others were skipped.
std::string listing_line(const ListingCase &listing_case) {
    Fnv1a seed;
    seed.add(listing_case.name);
    FixedInputs inputs(seed.value());
    return listing_case.name + " " + listing_case.result(inputs);
}

}  // namespace cross_target
