// Every vectorised kernel path against the plain one, byte for byte: the same plan and input,
// the transform forced onto each path in turn through the test-only switch, and the outputs
// compared with memcmp. Paths the processor lacks are skipped (on 32-bit ARM only the plain path
// exists, so there is nothing to compare; on 64-bit ARM the NEON path is compared).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "kernel_paths.h"
#include "path_cap.h"
#include "real_split.h"
#include "test_support.h"
#include "vornfft.h"

#if defined(VORNFFT_HAS_X86_PATHS)
#  include <cpuid.h>
#endif

namespace {

using C = vorn_fft_complex;
using vornfft::kernel_path;

// Inputs full of signed zeros (which the plain path's products with twiddles like (1, -0.0) turn
// one way or the other), exact small values whose sums cancel to zeros, and ordinary values.
std::vector<C> sparse_samples(size_t count, unsigned seed) {
    std::mt19937_64 engine(seed);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    auto draw = [&]() -> double {
        switch (kind(engine)) {
            case 0: case 1: case 2: case 3: return 0.0;
            case 4: case 5: case 6: return -0.0;
            case 7: return (kind(engine) < 5) ? 1.0 : -1.0;
            case 8: return 0.5;
            default: return value(engine);
        }
    };
    std::vector<C> v(count);
    for (auto &c : v) {
        c.re = draw();
        c.im = draw();
    }
    return v;
}

std::vector<C> both_kinds(size_t count, unsigned seed, bool sparse) {
    return sparse ? sparse_samples(count, seed) : random_samples(count, seed);
}

bool same_bytes(const void *a, const void *b, size_t bytes) { return std::memcmp(a, b, bytes) == 0; }

const char *path_name(kernel_path path) {
    switch (path) {
        case kernel_path::plain: return "plain";
        case kernel_path::sse2: return "sse2";
        case kernel_path::avx2: return "avx2";
        case kernel_path::avx512: return "avx512";
        case kernel_path::neon: return "neon";
    }
    return "?";
}

// The vectorised paths this machine has.
std::vector<kernel_path> vectorised_paths() {
    std::vector<kernel_path> paths;
    for (kernel_path path :
         {kernel_path::sse2, kernel_path::avx2, kernel_path::avx512, kernel_path::neon}) {
        if (vornfft::kernel_path_available(path)) paths.push_back(path);
    }
    return paths;
}

// Runs `transform` (which writes its whole output into the vector it is given) on the plain path
// and on every vectorised path; returns the names of the paths whose output differs from the
// plain one in any byte (empty when all agree).
template <class T, class Transform>
std::string paths_that_differ(Transform transform) {
    std::vector<T> expected;
    vornfft::force_kernel_path(kernel_path::plain);
    transform(expected);
    std::string differ;
    for (kernel_path path : vectorised_paths()) {
        std::vector<T> actual;
        vornfft::force_kernel_path(path);
        transform(actual);
        if (actual.size() != expected.size() ||
            !same_bytes(actual.data(), expected.data(), expected.size() * sizeof(T))) {
            differ += std::string(differ.empty() ? "" : ", ") + path_name(path);
        }
    }
    vornfft::clear_forced_kernel_path();
    return differ;
}

struct complex_case {
    int length;
    int inverse;
    bool sparse;
    int stride;
    bool in_place;

    std::string describe() const {
        return "length " + std::to_string(length) + (inverse ? " inverse" : " forward") +
               (sparse ? " sparse" : " dense") + " stride " + std::to_string(stride) +
               (in_place ? " in place" : " out of place");
    }
};

// Names of the paths whose complex transform of the case differs from the plain path's.
std::string complex_paths_that_differ(const complex_case &c) {
    PlanPtr plan(vorn_fft_alloc(c.length, c.inverse, nullptr, nullptr));
    const auto input = both_kinds(static_cast<size_t>(c.length) * c.stride,
                                  static_cast<unsigned>(c.length * 2 + c.inverse), c.sparse);
    return paths_that_differ<C>([&](std::vector<C> &out) {
        if (c.in_place) {
            out = input;
            vorn_fft_stride(plan.get(), out.data(), out.data(), c.stride);
            out.resize(static_cast<size_t>(c.length));
        } else {
            out.assign(static_cast<size_t>(c.length), C{7.0, 7.0});
            vorn_fft_stride(plan.get(), input.data(), out.data(), c.stride);
        }
    });
}

// The three cases each large length runs (forward on sparse input, inverse on dense input, both
// out of place; forward in place with a stride on dense input): the first case whose output
// differs on some path, with those paths' names, or "" when none does. Large lengths take long
// per case, so the cases stop at the first difference.
template <class Lengths>
std::string large_cases_that_differ(const Lengths &lengths) {
    for (int length : lengths) {
        for (complex_case c : {complex_case{length, 0, true, 1, false},
                               complex_case{length, 1, false, 1, false},
                               complex_case{length, 0, false, 2, true}}) {
            const std::string differ = complex_paths_that_differ(c);
            if (!differ.empty()) return c.describe() + ": " + differ;
        }
    }
    return "";
}

// Each length in both directions: out of place on sparse input, out of place with input stride 3
// and in place with input stride 2 on dense input. The first case whose output differs on some
// path, with those paths' names, or "" when none does.
template <class Lengths>
std::string strided_cases_that_differ(const Lengths &lengths) {
    for (int length : lengths) {
        for (int inverse : {0, 1}) {
            for (complex_case c : {complex_case{length, inverse, true, 1, false},
                                   complex_case{length, inverse, false, 3, false},
                                   complex_case{length, inverse, false, 2, true}}) {
                const std::string differ = complex_paths_that_differ(c);
                if (!differ.empty()) return c.describe() + ": " + differ;
            }
        }
    }
    return "";
}

// The full sweeps cost seconds in an optimised build; sanitizer builds and emulated targets run
// shorter ones.
#if defined(VORNFFT_SHORT_SWEEP)
constexpr int kLongestSweptLength = 512;
constexpr int kLargestPowerOfTwo = 1 << 17;
#else
constexpr int kLongestSweptLength = 4096;
constexpr int kLargestPowerOfTwo = 1 << 20;
#endif

class KernelPaths : public ::testing::Test {
protected:
    void SetUp() override {
        if (vectorised_paths().empty()) GTEST_SKIP() << "only the plain path exists here";
    }
    void TearDown() override { vornfft::clear_forced_kernel_path(); }
};

// Every length up to 4096: both directions on sparse input, and the forward direction on dense
// input, out of place.
TEST_F(KernelPaths, EveryLengthMatchesThePlainPath) {
    for (int length = 1; length <= kLongestSweptLength; ++length) {
        for (complex_case c : {complex_case{length, 0, true, 1, false},
                               complex_case{length, 1, true, 1, false},
                               complex_case{length, 0, false, 1, false}}) {
            ASSERT_EQ(complex_paths_that_differ(c), "") << c.describe();
        }
    }
}

// Powers of two up to 2^20 (2^17 in sanitizer builds), both directions, both kinds of input.
TEST_F(KernelPaths, PowersOfTwoMatchThePlainPath) {
    for (int length = 1; length <= kLargestPowerOfTwo; length *= 2) {
        for (complex_case c : {complex_case{length, 0, true, 1, false},
                               complex_case{length, 1, true, 1, false},
                               complex_case{length, 0, false, 1, false},
                               complex_case{length, 1, false, 1, false}}) {
            ASSERT_EQ(complex_paths_that_differ(c), "") << c.describe();
        }
    }
}

// Lengths with large inner stages: powers of three and five and a 2*3 mix, then 3 * 2^16, 3^12
// and 2^22 on the large-transform schedule, whose inner stages read copies of their twiddles kept
// in the output (3^12 and 2^22 in optimised builds only), both directions, out of place and in
// place with a stride.
TEST_F(KernelPaths, LargeInnerStagesMatchThePlainPath) {
    std::vector<int> lengths = {3 * 3 * 3 * 3 * 3 * 3 * 3 * 3 * 3, 5 * 5 * 5 * 5 * 5 * 5 * 5,
                                3 << 15, 3 << 16};
#if !defined(VORNFFT_SHORT_SWEEP)
    lengths.push_back(531441);
    lengths.push_back(1 << 22);
#endif
    EXPECT_EQ(large_cases_that_differ(lengths), "");
}

// The large-transform schedule keeps its twiddle copies in the last block of the output, aligned
// within it: an output that starts at any multiple of 8 bytes gets the plain path's bytes.
TEST_F(KernelPaths, LargeTransformsIntoOutputsOfEveryAlignment) {
    const int length = 1 << 17;
    PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
    const auto input = random_samples(length, 5);
    std::vector<C> storage(length + 8);
    const uintptr_t line = (reinterpret_cast<uintptr_t>(storage.data()) + 63) & ~uintptr_t{63};
    for (uintptr_t offset = 0; offset < 64; offset += 8) {
        C *place = reinterpret_cast<C *>(line + offset);
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &out) {
                      vorn_fft(plan.get(), input.data(), place);
                      out.assign(place, place + length);
                  }),
                  "")
            << "output at " << offset << " bytes past a 64-byte boundary";
    }
}

// Lengths from 2^17 on run their outer stages across all of their blocks (radix-4 pairs through
// a small block, single stages chunk by chunk) after the sub-problems below them. Outer stages
// of radices 2 and 5, and 2, 3, 3 and 3, each with an odd number of positions (one left for the
// narrower vectors), and a pair over four blocks under a single radix-4 stage with radices 2 and
// 3 below; the last three in optimised builds only.
TEST_F(KernelPaths, LargeOuterStagesAcrossBlocksMatchThePlainPath) {
    std::vector<int> lengths = {2 * 5 * 5 * 5 * 5 * 5 * 5 * 5};
#if !defined(VORNFFT_SHORT_SWEEP)
    lengths.push_back(5 * 5 * 5 * 5 * 5 * 5 * 5 * 5);
    lengths.push_back(2 * 177147);
    lengths.push_back(3 << 17);
#endif
    EXPECT_EQ(large_cases_that_differ(lengths), "");
}

// 2·3·5 lengths of the large-transform schedule, so that level-by-level regions run below outer
// stages with a twiddle step above 1 and their sub-problems read strided input: one length for
// each pair of radices that a batched sub-problem can end in (4 x 3, 4 x 5, 2 x 3, 2 x 5, 3 x 3,
// 3 x 5, 5 x 5), both directions, out of place and in place with a stride. Then the same pairs
// in lengths of 9216 to 40960 points, which run level by level whole; the large ones in
// optimised builds only.
TEST_F(KernelPaths, LevelByLevelRegionsBelowOuterStagesMatchThePlainPath) {
    std::vector<int> lengths = {3 << 12, 5 << 12, 3 << 13, 5 << 13, 9 << 10, 15 << 10, 25 << 10};
#if !defined(VORNFFT_SHORT_SWEEP)
    for (int length : {3 << 16, 5 << 16, 3 << 17, 5 << 17, 9 << 14, 15 << 14, 25 << 14}) {
        lengths.push_back(length);
    }
#endif
    EXPECT_EQ(large_cases_that_differ(lengths), "");
}

// Two radix-4 stages above the batches and below the outermost stage, run across their blocks
// with shared twiddles: 5760 (lower positions not a whole number of split groups, the rest
// interleaved; its lower stage's cache is not in split form), 6144 (the lower stage's split
// cache read), 48000 and 96000 (twiddles from the table), both directions, out of place and in
// place with a stride.
TEST_F(KernelPaths, RadixFourPairsAcrossBlocksMatchThePlainPath) {
    const int lengths[] = {5760, 6144, 48000, 96000};
    EXPECT_EQ(large_cases_that_differ(lengths), "");
}

// The example lengths of the library's documentation and benchmarks (stage lists with every
// radix, general radices above the stack scratch, a prime leaf longer than the sweeps, mixes of
// all kernels, radix-4 stages in pairs above radix-3 sub-problems, general stages over more
// siblings than one register holds or below a power of four, chains of general stages whose
// grandchildren's stage runs across all grandchildren at once), in place and with input strides
// as well.
TEST_F(KernelPaths, ExampleLengthsMatchInPlaceAndStrided) {
    const int lengths[] = {1,    2,    3,    4,    5,    6,    7,     8,     9,     12,   13,
                           25,   32,   34,   49,   60,   64,   100,   143,   256,   360,  1000,
                           1001, 1024, 1536, 4004, 4096, 16384, 48000, 65536, 2 * 37, 4 * 37 * 41,
                           2 * 3 * 5 * 7 * 11 * 13, 17 * 19 * 23, 3 * 37 * 41, 4099,
                           3 * 1024, 3 * 4096, 11 * 11 * 13, 16 * 11 * 13, 7 * 7 * 7 * 7,
                           2 * 7 * 7 * 7 * 7, 7 * 7 * 7 * 7 * 7};
    for (int length : lengths) {
        for (int inverse : {0, 2}) {
            for (complex_case c : {complex_case{length, inverse, true, 1, false},
                                   complex_case{length, inverse, true, 3, false},
                                   complex_case{length, inverse, true, 1, true},
                                   complex_case{length, inverse, true, 2, true}}) {
                ASSERT_EQ(complex_paths_that_differ(c), "") << c.describe();
            }
        }
    }
}

// Leaves of a large prime radix: one alone (a prime length), a few under small radices (two,
// three, five, six and twelve leaves, so fives, pairs of leaves and single ones where they do
// not fill a group, below and above the radix from which the roots are prefetched), and many
// under a general stage (17, 23 and 97 leaves below radices 17, 23 and 97 of 19, 29 and 101
// positions), both directions, out of place, in place and with input strides. 3329, whose 3328
// outputs fill whole chunks of the AVX2 lone leaf by input streams (10007 and 4099 leave a part
// of one, 10007 also a last input walked alone). 10007, 20495 and 7 * 4099 (on AVX2 five leaves
// from shifted copies of the roots, then a pair) in optimised builds only. 2 * 3 * 1009,
// 2 * 5 * 1009, 12108, 4 * 5 * 1009, 2 * 3 * 263, 4 * 3 * 257, 4 * 3 * 1999 and 8 * 3 * 257 (the
// leaves under inner stages, their inputs strided), whose leaves come on AVX2 for all children
// of the stage above at once (fives and then a pair or a lone leaf, from a copy that puts their
// inputs side by side; the smallest and largest radix served, and the smallest scratch), and
// 3 * 5 * 1009, whose odd number of children keeps them child by child. 2018 and 2 * 2 * 1009
// give the pairs of the written-out AVX2 loop their inputs two and four samples apart; 1019,
// whose 1018 inputs after input 0 leave two past the loop's rounds of eight, with its pairs'
// inputs two, three and four samples apart or from the copy of the fives' last pair (2, 3 and
// 4 * 3 times 1019).
TEST_F(KernelPaths, LargePrimeLeavesMatchInPlaceAndStrided) {
    std::vector<int> lengths = {1009,         2018,         3 * 1009,     12108,
                                2 * 3 * 1009, 4 * 5 * 1009, 3 * 5 * 1009, 2 * 2 * 1009,
                                2 * 5 * 1009, 2 * 1019,     3 * 1019,     4 * 3 * 1019,
                                17 * 19,      23 * 29,      97 * 101,     2584,
                                3 * 4099,     2 * 3 * 4099, 3329,         4 * 3 * 257,
                                8 * 3 * 257,  2 * 3 * 263,  4 * 3 * 1999};
#if !defined(VORNFFT_SHORT_SWEEP)
    lengths.push_back(10007);
    lengths.push_back(5 * 4099);
    lengths.push_back(7 * 4099);
#endif
    EXPECT_EQ(strided_cases_that_differ(lengths), "");
}

// An outermost general stage run from a row copy of the twiddles, outputs in generator order
// (general_positions_generator_rows.inc): the copy in the executor's spare stack room (17 * 19,
// 19 * 23, 23 * 29) or on the heap (the rest); last passes of one, two or three registers on
// AVX2 (41, 43, 47) and passes that split the period evenly (17, 19, 23); a composite number of
// positions (17 * 37 * 41, 37 * 41 * 43); and stages that keep their positions in lanes: a radix
// that divides its positions (37 * 37) and one below the smallest radix run by rows (13 * 37).
// Both directions, out of place, in place and with input strides.
TEST_F(KernelPaths, OutermostStagesFromRowsMatchInPlaceAndStrided) {
    const int lengths[] = {17 * 19, 19 * 23, 23 * 29, 37 * 41, 41 * 43, 43 * 47,
                           47 * 53, 17 * 37 * 41, 37 * 41 * 43, 37 * 37, 13 * 37};
    EXPECT_EQ(strided_cases_that_differ(lengths), "");
}

// Lengths 1 to 300 in place and strided, where the tails of the vector loops and the leaf blocks
// meet every small stage list.
TEST_F(KernelPaths, SmallLengthsMatchInPlaceAndStrided) {
    for (int length = 1; length <= 300; ++length) {
        for (int inverse : {0, 1}) {
            for (complex_case c : {complex_case{length, inverse, true, 1, true},
                                   complex_case{length, inverse, true, 5, false}}) {
                ASSERT_EQ(complex_paths_that_differ(c), "") << c.describe();
            }
        }
    }
}

// One radix-4 stage over four batched sub-problems of 81 to 125 points, the stage run from the
// batch's registers four positions at a time, past the in-place and strided sweep above: whole
// groups of positions (96, 100, 108, 120) and groups with one or two positions left (81, 90,
// 125), in place and with input strides, both directions.
TEST_F(KernelPaths, RadixFourOverOneBatchMatchesInPlaceAndStrided) {
    const int lengths[] = {4 * 81, 4 * 90, 4 * 96, 4 * 100, 4 * 108, 4 * 120, 4 * 125};
    for (int length : lengths) {
        for (int inverse : {0, 1}) {
            for (complex_case c : {complex_case{length, inverse, true, 1, true},
                                   complex_case{length, inverse, true, 3, false},
                                   complex_case{length, inverse, false, 2, true}}) {
                ASSERT_EQ(complex_paths_that_differ(c), "") << c.describe();
            }
        }
    }
}

// Real-input transforms (the complex transform of half the length, then the split): forward and
// inverse for every even length up to 4096 and for powers of two up to 2^20.
TEST_F(KernelPaths, RealTransformsMatchThePlainPath) {
    std::vector<int> lengths;
    for (int n = 2; n <= kLongestSweptLength; n += 2) lengths.push_back(n);
    for (int n = 8192; n <= kLargestPowerOfTwo; n *= 2) lengths.push_back(n);
    for (int n : lengths) {
        const size_t half = static_cast<size_t>(n) / 2;
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
        const auto samples = sparse_samples(half, static_cast<unsigned>(n));  // n reals
        const auto spectrum = sparse_samples(half + 1, static_cast<unsigned>(n + 1));
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &freq) {
                      freq.assign(half + 1, C{7.0, 7.0});
                      vorn_fftr(forward.get(), &samples[0].re, freq.data());
                  }),
                  "")
            << "forward real length " << n;
        ASSERT_EQ(paths_that_differ<double>([&](std::vector<double> &time) {
                      time.assign(static_cast<size_t>(n), 7.0);
                      vorn_fftri(inverse.get(), spectrum.data(), time.data());
                  }),
                  "")
            << "inverse real length " << n;
        // With the samples in the bins' memory, the forward transform goes through the plan's
        // scratch instead of splitting in place.
        if (n > 512) continue;
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &freq) {
                      freq.assign(half + 1, C{7.0, 7.0});
                      std::memcpy(freq.data(), samples.data(), half * sizeof(C));
                      vorn_fftr(forward.get(), &freq[0].re, freq.data());
                  }),
                  "")
            << "forward real length " << n << " in the bins' memory";
    }
}

// The split and the merge of the real-input transforms on their own, from inputs no transform
// would hand them (signed zeros, sums that cancel exactly, infinities into the split, twiddles of
// any size):
// each path's steps against the plain ones, for half lengths of every residue modulo 4 where the
// two- and four-bin steps start, end and meet the middle, and a few long ones.
TEST_F(KernelPaths, RealSplitAndMergeMatchThePlainSteps) {
    std::vector<int32_t> half_lengths;
    for (int32_t m = 1; m <= 40; ++m) half_lengths.push_back(m);
    for (int32_t m : {255, 256, 257, 258, 1024}) half_lengths.push_back(m);
    const double infinity = std::numeric_limits<double>::infinity();
    for (const int32_t m : half_lengths) {
        const size_t bins = static_cast<size_t>(m) + 1;
        // The merge's inputs stay finite: its conjugates are negations, and on a NaN the sign
        // of the plain steps' result depends on where the compiler puts the negation (it folds
        // a + -b into a - b when optimising), so only finite values have one right answer.
        const auto finite = sparse_samples(bins, static_cast<unsigned>(m));
        auto values = finite;
        values[bins / 3].re = infinity;
        values[bins / 2].im = -infinity;
        const auto twiddles = sparse_samples(static_cast<size_t>(m / 2), static_cast<unsigned>(~m));
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &freq) {
                      freq.assign(bins, C{7.0, 7.0});
                      vornfft::split_half_spectrum(values.data(), twiddles.data(), m,
                                                   freq.data());
                      // The forward transform splits in place when its arrays lie apart: the
                      // same bins from one array, on each path.
                      std::vector<C> in_place(values.begin(), values.begin() + m);
                      in_place.push_back(C{7.0, 7.0});
                      vornfft::split_half_spectrum(in_place.data(), twiddles.data(), m,
                                                   in_place.data());
                      EXPECT_TRUE(same_bytes(in_place.data(), freq.data(), bins * sizeof(C)))
                          << "split in place, half length " << m;
                  }),
                  "")
            << "split, half length " << m;
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &spectrum) {
                      spectrum.assign(static_cast<size_t>(m), C{7.0, 7.0});
                      vornfft::merge_half_spectrum(finite.data(), twiddles.data(), m,
                                                   spectrum.data());
                  }),
                  "")
            << "merge, half length " << m;
    }
}

// Multi-dimensional transforms run many strided one-dimensional transforms: complex ones in both
// directions, in place and out of place, and real ones forward and inverse.
TEST_F(KernelPaths, MultiDimensionalTransformsMatchThePlainPath) {
    const std::vector<std::vector<int32_t>> shapes = {
        {2, 3, 4}, {16, 16}, {5, 7}, {3, 4, 5, 2}, {64, 60}, {1, 13}, {11, 8, 6}, {256, 4}};
    for (const auto &dims : shapes) {
        size_t points = 1;
        for (int32_t d : dims) points *= static_cast<size_t>(d);
        const int32_t count = static_cast<int32_t>(dims.size());
        const auto input = sparse_samples(points, static_cast<unsigned>(points));
        for (int inverse : {0, 1}) {
            std::unique_ptr<vorn_fftnd_plan, FreeDeleter> plan(
                vorn_fftnd_alloc(dims.data(), count, inverse, nullptr, nullptr));
            for (bool in_place : {false, true}) {
                EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &out) {
                              if (in_place) {
                                  out = input;
                                  vorn_fftnd(plan.get(), out.data(), out.data());
                              } else {
                                  out.assign(points, C{7.0, 7.0});
                                  vorn_fftnd(plan.get(), input.data(), out.data());
                              }
                          }),
                          "")
                    << "complex shape of " << count << " dimensions, " << points << " points"
                    << (inverse ? " inverse" : " forward") << (in_place ? " in place" : "");
            }
        }
        if (dims.back() % 2 != 0) continue;
        const size_t bins = points / static_cast<size_t>(dims.back()) *
                            (static_cast<size_t>(dims.back()) / 2 + 1);
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> forward(
            vorn_fftndr_alloc(dims.data(), count, 0, nullptr, nullptr));
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> inverse(
            vorn_fftndr_alloc(dims.data(), count, 1, nullptr, nullptr));
        const std::vector<double> reals(&input[0].re, &input[0].re + points);
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &freq) {
                      freq.assign(bins, C{7.0, 7.0});
                      vorn_fftndr(forward.get(), reals.data(), freq.data());
                  }),
                  "")
            << "real forward, " << points << " points";
        EXPECT_EQ(paths_that_differ<double>([&](std::vector<double> &time) {
                      time.assign(points, 7.0);
                      vorn_fftndri(inverse.get(), input.data(), time.data());
                  }),
                  "")
            << "real inverse, " << points << " points";
        // One array for both sides: the columns go one at a time through the plan's scratch.
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &freq) {
                      freq.assign(bins, C{7.0, 7.0});
                      std::memcpy(freq.data(), reals.data(), points * sizeof(double));
                      vorn_fftndr(forward.get(), &freq[0].re, freq.data());
                  }),
                  "")
            << "real forward in place, " << points << " points";
        EXPECT_EQ(paths_that_differ<C>([&](std::vector<C> &shared) {
                      shared.assign(input.begin(), input.begin() + static_cast<ptrdiff_t>(bins));
                      vorn_fftndri(inverse.get(), shared.data(), &shared[0].re);
                      shared.resize(points / 2);  // the real samples
                  }),
                  "")
            << "real inverse in place, " << points << " points";
    }
}

// The automatic choice is one of the available paths, and the switch overrides it.
TEST(KernelPathChoice, AutomaticChoiceIsAvailableAndForcingOverridesIt) {
    EXPECT_TRUE(vornfft::kernel_path_available(vornfft::active_kernel_path()));
    EXPECT_TRUE(vornfft::kernel_path_available(kernel_path::plain));
    vornfft::force_kernel_path(kernel_path::plain);
    EXPECT_EQ(vornfft::active_kernel_path(), kernel_path::plain);
    vornfft::clear_forced_kernel_path();
#if defined(__x86_64__) || defined(_M_X64) || defined(__i386__) || defined(_M_IX86)
    EXPECT_NE(vornfft::active_kernel_path(), kernel_path::plain);
    EXPECT_FALSE(vornfft::kernel_path_available(kernel_path::neon));
#elif defined(__aarch64__)
    EXPECT_EQ(vornfft::active_kernel_path(), kernel_path::neon);
    for (kernel_path path : {kernel_path::sse2, kernel_path::avx2, kernel_path::avx512}) {
        EXPECT_FALSE(vornfft::kernel_path_available(path)) << path_name(path);
    }
#else
    EXPECT_EQ(vornfft::active_kernel_path(), kernel_path::plain);
#endif
}

// VORNFFT_MAX_ISA names a path in any case; every other text is no cap.
TEST(PathCap, NamesAPathInAnyCaseAndNothingElse) {
    const struct {
        const char *text;
        int width;
    } cases[] = {
        {"plain", 64},  {"PLAIN", 64},   {"sse2", 128},   {"SSE2", 128},  {"neon", 128},
        {"Neon", 128},  {"avx2", 256},   {"AvX2", 256},   {"avx512", 512}, {"AVX512", 512},
        {nullptr, 0},   {"", 0},         {"avx", 0},      {"avx-512", 0}, {"avx512f", 0},
        {"sse", 0},     {" avx2", 0},    {"avx2 ", 0},    {"plai", 0},    {"sse2\n", 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(vornfft::path_cap_width(c.text), c.width) << (c.text ? c.text : "(null)");
    }
}

// The capped choice is the widest path the processor has within the cap's width, on each kind
// of processor.
TEST(PathCap, ChoosesTheWidestAvailablePathWithinTheCap) {
    using paths = std::vector<kernel_path>;
    const paths avx512_machine = {kernel_path::sse2, kernel_path::avx2, kernel_path::avx512};
    const paths avx2_machine = {kernel_path::sse2, kernel_path::avx2};
    const paths sse2_machine = {kernel_path::sse2};
    const paths neon_machine = {kernel_path::neon};
    const paths plain_machine = {};
    const struct {
        const paths *machine;
        const char *cap;
        kernel_path chosen;
    } cases[] = {
        {&avx512_machine, nullptr, kernel_path::avx512},
        {&avx512_machine, "avx512", kernel_path::avx512},
        {&avx512_machine, "avx2", kernel_path::avx2},
        {&avx512_machine, "sse2", kernel_path::sse2},
        {&avx512_machine, "neon", kernel_path::sse2},
        {&avx512_machine, "plain", kernel_path::plain},
        {&avx512_machine, "unknown", kernel_path::avx512},
        {&avx2_machine, "avx512", kernel_path::avx2},
        {&avx2_machine, "AVX2", kernel_path::avx2},
        {&avx2_machine, "sse2", kernel_path::sse2},
        {&sse2_machine, "avx512", kernel_path::sse2},
        {&sse2_machine, "plain", kernel_path::plain},
        {&neon_machine, nullptr, kernel_path::neon},
        {&neon_machine, "avx512", kernel_path::neon},
        {&neon_machine, "sse2", kernel_path::neon},
        {&neon_machine, "plain", kernel_path::plain},
        {&plain_machine, "avx512", kernel_path::plain},
    };
    for (const auto &c : cases) {
        const paths &machine = *c.machine;
        auto available = [&](kernel_path path) {
            for (kernel_path p : machine) {
                if (p == path) return true;
            }
            return false;
        };
        EXPECT_EQ(path_name(vornfft::widest_path_within(vornfft::path_cap_width(c.cap),
                                                        available)),
                  std::string(path_name(c.chosen)))
            << "cap " << (c.cap ? c.cap : "(none)") << " on a machine with " << machine.size()
            << " vectorised paths";
    }
}

// Run by the build with VORNFFT_MAX_ISA set in the environment and VORNFFT_EXPECTED_PATH naming
// the path it must give on this target; the first transform reads the cap, and the plain path's
// bytes come out.
TEST(PathCap, TheEnvironmentCapsTheAutomaticChoice) {
    const char *expected = std::getenv("VORNFFT_EXPECTED_PATH");
    if (expected == nullptr) GTEST_SKIP() << "run by the build with VORNFFT_MAX_ISA set";
    const int32_t length = 1001;
    PlanPtr forward(vorn_fft_alloc(length, 0, nullptr, nullptr));
    const std::vector<C> input = random_samples(length, 11);
    std::vector<C> capped(length), plain(length);
    vorn_fft(forward.get(), input.data(), capped.data());
    EXPECT_EQ(std::string(path_name(vornfft::active_kernel_path())), expected);
    vornfft::force_kernel_path(kernel_path::plain);
    vorn_fft(forward.get(), input.data(), plain.data());
    vornfft::clear_forced_kernel_path();
    EXPECT_TRUE(same_bytes(capped.data(), plain.data(), length * sizeof(C)));
}

#if defined(VORNFFT_HAS_X86_PATHS)
// What the processor offers and the operating system keeps, read here from CPUID and XCR0 alone:
// a wide path may run only where the system saves its registers on a thread switch.
struct wide_support {
    bool avx2 = false;
    bool avx512f = false;
};

wide_support read_wide_support() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    wide_support support;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return support;
    const bool osxsave = (c >> 27) & 1;
    const bool avx = (c >> 28) & 1;
    if (!osxsave || !avx || __get_cpuid_max(0, nullptr) < 7) return support;
    unsigned xcr0 = 0, xcr0_high = 0;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0_high) : "c"(0));
    __cpuid_count(7, 0, a, b, c, d);
    const bool ymm_state = (xcr0 & 0x6) == 0x6;    // SSE and AVX state
    const bool zmm_state = (xcr0 & 0xe6) == 0xe6;  // and opmask, upper ZMM, ZMM16-31
    support.avx2 = ymm_state && ((b >> 5) & 1);
    support.avx512f = zmm_state && ((b >> 16) & 1);
    return support;
}

// Every x86 build, Windows included, offers exactly the wide paths the processor and the
// system allow, and runs the widest of them unless told otherwise.
TEST(KernelPathChoice, WidePathsFollowTheProcessorAndTheSystem) {
    const wide_support support = read_wide_support();
    EXPECT_EQ(vornfft::kernel_path_available(kernel_path::avx2), support.avx2);
    EXPECT_EQ(vornfft::kernel_path_available(kernel_path::avx512), support.avx512f);
    const kernel_path widest = support.avx512f ? kernel_path::avx512
                               : support.avx2  ? kernel_path::avx2
                                               : kernel_path::sse2;
    EXPECT_EQ(vornfft::active_kernel_path(), widest)
        << "runs " << path_name(vornfft::active_kernel_path()) << ", widest allowed is "
        << path_name(widest);
}
#endif

}  // namespace
