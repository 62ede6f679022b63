// Randomized checks that need no reference implementation: linearity, the unit impulse, the
// time-shift theorem and the round trip, for complex, real-input and multi-dimensional
// transforms, forward and inverse, on random lengths up to 2^16.
//
// Reproducible: every test draws from a generator seeded with VQ_PROPERTY_SEED (a fixed value by
// default), and every failure prints the seed, the trial and the length. VQ_PROPERTY_TRIALS sets
// the number of trials; by default it is smaller in unoptimised, sanitizer and emulated builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
using cvec = std::vector<C>;
using NdPlanPtr = std::unique_ptr<vorn_fftnd_plan, FreeDeleter>;
using NdRealPlanPtr = std::unique_ptr<vorn_fftndr_plan, FreeDeleter>;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#  if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#  else
constexpr bool kSanitized = false;
#  endif
#else
constexpr bool kSanitized = false;
#endif
#if defined(NDEBUG) && !defined(VQ_PROPERTY_REDUCED)
constexpr bool kFullRun = !kSanitized;
#else
constexpr bool kFullRun = false;
#endif

constexpr int kLargestLength = 1 << 16;
constexpr double kEps = 0x1p-52;

// Work allowed for one transform, in complex multiply-adds (length times the sum of the radices),
// so that lengths with a large prime factor stay quick.
constexpr double kWorkBudget = kFullRun ? 1 << 23 : 1 << 20;

unsigned long long environment_number(const char *name, unsigned long long fallback) {
    const char *text = std::getenv(name);
    if (text == nullptr || *text == '\0') return fallback;
    return std::strtoull(text, nullptr, 0);
}

unsigned long long seed() { return environment_number("VQ_PROPERTY_SEED", 0x5EED2026u); }
int trials() { return static_cast<int>(environment_number("VQ_PROPERTY_TRIALS", kFullRun ? 16 : 4)); }

// exp(sign * 2 * pi * i * numerator / denominator), rounded once from long double.
C unit_root(long long numerator, long long denominator, int sign) {
    const long long reduced = ((numerator % denominator) + denominator) % denominator;
    const long double angle =
        sign * 2.0L * 3.141592653589793238462643383279502884L * reduced / denominator;
    return C{static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
}

C operator*(C a, C b) { return C{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re}; }
C operator+(C a, C b) { return C{a.re + b.re, a.im + b.im}; }

double rms(const cvec &v) {
    long double sum = 0;
    for (const C &c : v) sum += static_cast<long double>(c.re) * c.re + static_cast<long double>(c.im) * c.im;
    return static_cast<double>(std::sqrt(sum / std::max<size_t>(v.size(), 1)));
}

double rms_distance(const cvec &a, const cvec &b) {
    long double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const long double re = static_cast<long double>(a[i].re) - b[i].re;
        const long double im = static_cast<long double>(a[i].im) - b[i].im;
        sum += re * re + im * im;
    }
    return static_cast<double>(std::sqrt(sum / std::max<size_t>(a.size(), 1)));
}

// Relative error allowed for one transform of `length` points whose largest radix without a
// dedicated kernel is `general_radix` (0 when there is none): a few ulps per stage, the direct
// sums of the general kernel growing with the square root of their radix.
double tolerance(int length, int general_radix) {
    return 2 * kEps * (std::log2(static_cast<double>(length)) + 2 + std::sqrt(general_radix));
}

// The stages of a complex plan: its work and its largest general radix.
struct plan_shape {
    double work = 0;
    int general_radix = 0;
};

plan_shape shape_of(int length) {
    PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
    plan_shape shape;
    double radices = 0;
    for (const vorn_fft_stage *stage = plan->stages;; ++stage) {
        radices += stage->radix;
        if (stage->radix > 5) shape.general_radix = std::max(shape.general_radix, stage->radix);
        if (stage->sub_length == 1) break;
    }
    shape.work = radices * length;
    return shape;
}

// A random length from 1 to `largest`, log-uniform so that every size range is visited, redrawn
// while its transform would exceed the work budget. `even` asks for an even length.
int random_length(std::mt19937_64 &rng, int largest, bool even) {
    std::uniform_real_distribution<double> exponent(0.0, std::log2(static_cast<double>(largest)));
    for (;;) {
        int length = static_cast<int>(std::exp2(exponent(rng)));
        length = std::clamp(length, 1, largest);
        if (even) length = std::max(2, length & ~1);
        if (shape_of(even ? std::max(1, length / 2) : length).work <= kWorkBudget) return length;
    }
}

cvec random_complex(std::mt19937_64 &rng, size_t count) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    cvec v(count);
    for (C &c : v) c = C{value(rng), value(rng)};
    return v;
}

std::vector<double> random_real(std::mt19937_64 &rng, size_t count) {
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<double> v(count);
    for (double &x : v) x = value(rng);
    return v;
}

C random_scalar(std::mt19937_64 &rng) {
    std::uniform_real_distribution<double> value(-2.0, 2.0);
    return C{value(rng), value(rng)};
}

double magnitude(C c) { return std::hypot(c.re, c.im); }

std::string where(int trial, const std::string &what) {
    return "seed " + std::to_string(seed()) + ", trial " + std::to_string(trial) + ", " + what +
           " (rerun with VQ_PROPERTY_SEED=" + std::to_string(seed()) + ")";
}

// Directions: forward plans use exp(-2*pi*i*n*k/N), inverse plans exp(+...).
struct direction {
    int flag;
    int sign;
    const char *name;
};
constexpr direction kDirections[] = {{0, -1, "forward"}, {1, +1, "inverse"}};

// ----- one-dimensional complex transforms -------------------------------------------------

cvec transform(const vorn_fft_plan *plan, const cvec &in) {
    cvec out(in.size());
    vorn_fft(plan, in.data(), out.data());
    return out;
}

TEST(ComplexProperties, LinearityImpulseShiftAndRoundTrip) {
    std::mt19937_64 rng(seed());
    for (int trial = 0; trial < trials(); ++trial) {
        // The first trial always takes the largest length.
        const int n = trial == 0 ? kLargestLength : random_length(rng, kLargestLength, false);
        const double tol = tolerance(n, shape_of(n).general_radix);
        for (const direction &d : kDirections) {
            SCOPED_TRACE(where(trial, std::string(d.name) + " length " + std::to_string(n)));
            PlanPtr plan(vorn_fft_alloc(n, d.flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            const cvec x = random_complex(rng, n), y = random_complex(rng, n);
            const C a = random_scalar(rng), b = random_scalar(rng);

            // Linearity: F(a x + b y) = a F(x) + b F(y).
            cvec combined(n);
            for (int i = 0; i < n; ++i) combined[i] = a * x[i] + b * y[i];
            const cvec fx = transform(plan.get(), x), fy = transform(plan.get(), y);
            cvec expected(n);
            for (int i = 0; i < n; ++i) expected[i] = a * fx[i] + b * fy[i];
            EXPECT_LE(rms_distance(transform(plan.get(), combined), expected),
                      tol * (magnitude(a) * rms(fx) + magnitude(b) * rms(fy)));

            // The unit impulse at 0 gives exactly 1 in every bin; at j it gives the roots of
            // unity w^(j k).
            cvec impulse(n, C{0.0, 0.0});
            impulse[0] = C{1.0, 0.0};
            const cvec flat = transform(plan.get(), impulse);
            for (int k = 0; k < n; ++k) {
                ASSERT_TRUE(flat[k].re == 1.0 && flat[k].im == 0.0) << "bin " << k;
            }
            const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
            impulse[0] = C{0.0, 0.0};
            impulse[j] = C{1.0, 0.0};
            const cvec roots = transform(plan.get(), impulse);
            cvec exact_roots(n);
            for (int k = 0; k < n; ++k) exact_roots[k] = unit_root(static_cast<long long>(j) * k, n, d.sign);
            EXPECT_LE(rms_distance(roots, exact_roots), tol) << "impulse at " << j;

            // Time shift: x delayed by s samples (circularly) has the spectrum F(x)[k] w^(s k).
            const int s = std::uniform_int_distribution<int>(0, n - 1)(rng);
            cvec shifted(n);
            for (int i = 0; i < n; ++i) shifted[(i + s) % n] = x[i];
            cvec turned(n);
            for (int k = 0; k < n; ++k) turned[k] = fx[k] * unit_root(static_cast<long long>(s) * k, n, d.sign);
            EXPECT_LE(rms_distance(transform(plan.get(), shifted), turned), 2 * tol * rms(fx))
                << "shift by " << s;

            // Round trip through the other direction returns n times the input, to a few ulps
            // per stage in every sample.
            PlanPtr back(vorn_fft_alloc(n, 1 - d.flag, nullptr, nullptr));
            const cvec twice = transform(back.get(), fx);
            double worst = 0.0, largest = 0.0;
            for (int i = 0; i < n; ++i) {
                worst = std::max({worst, std::fabs(twice[i].re - n * x[i].re),
                                  std::fabs(twice[i].im - n * x[i].im)});
                largest = std::max({largest, std::fabs(x[i].re), std::fabs(x[i].im)});
            }
            EXPECT_LE(worst, 2 * tol * n * largest) << "round trip";
        }
    }
}

// ----- real-input transforms -----------------------------------------------------------------

cvec real_forward(vorn_fftr_plan *plan, const std::vector<double> &x) {
    cvec out(x.size() / 2 + 1);
    vorn_fftr(plan, x.data(), out.data());
    return out;
}

std::vector<double> real_inverse(vorn_fftr_plan *plan, const cvec &bins) {
    std::vector<double> out(2 * (bins.size() - 1));
    vorn_fftri(plan, bins.data(), out.data());
    return out;
}

cvec as_complex(const std::vector<double> &x) {
    cvec v(x.size());
    for (size_t i = 0; i < x.size(); ++i) v[i] = C{x[i], 0.0};
    return v;
}

TEST(RealProperties, ForwardAgreesWithTheComplexTransformAndObeysTheTheorems) {
    std::mt19937_64 rng(seed() + 1);
    for (int trial = 0; trial < trials(); ++trial) {
        const int n = trial == 0 ? kLargestLength : random_length(rng, kLargestLength, true);
        const int m = n / 2;
        const double tol = tolerance(n, shape_of(m).general_radix);
        SCOPED_TRACE(where(trial, "length " + std::to_string(n)));
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        PlanPtr complex_plan(vorn_fft_alloc(n, 0, nullptr, nullptr));
        ASSERT_NE(forward, nullptr);
        const std::vector<double> x = random_real(rng, n), y = random_real(rng, n);
        const cvec fx = real_forward(forward.get(), x);

        // Bins 0 to n/2 of the complex transform of the same samples.
        cvec full = transform(complex_plan.get(), as_complex(x));
        full.resize(m + 1);
        EXPECT_LE(rms_distance(fx, full), tol * rms(full));
        EXPECT_EQ(fx[0].im, 0.0);
        EXPECT_EQ(fx[m].im, 0.0);

        // Linearity with real scalars.
        const double a = std::uniform_real_distribution<double>(-2, 2)(rng);
        const double b = std::uniform_real_distribution<double>(-2, 2)(rng);
        std::vector<double> combined(n);
        for (int i = 0; i < n; ++i) combined[i] = a * x[i] + b * y[i];
        const cvec fy = real_forward(forward.get(), y);
        cvec expected(m + 1);
        for (int k = 0; k <= m; ++k) expected[k] = C{a * fx[k].re + b * fy[k].re, a * fx[k].im + b * fy[k].im};
        EXPECT_LE(rms_distance(real_forward(forward.get(), combined), expected),
                  tol * (std::fabs(a) * rms(fx) + std::fabs(b) * rms(fy)));

        // Unit impulse at j: bin k is w^(j k).
        const int j = std::uniform_int_distribution<int>(0, n - 1)(rng);
        std::vector<double> impulse(n, 0.0);
        impulse[j] = 1.0;
        cvec roots(m + 1);
        for (int k = 0; k <= m; ++k) roots[k] = unit_root(static_cast<long long>(j) * k, n, -1);
        EXPECT_LE(rms_distance(real_forward(forward.get(), impulse), roots), tol) << "impulse at " << j;

        // Time shift.
        const int s = std::uniform_int_distribution<int>(0, n - 1)(rng);
        std::vector<double> shifted(n);
        for (int i = 0; i < n; ++i) shifted[(i + s) % n] = x[i];
        cvec turned(m + 1);
        for (int k = 0; k <= m; ++k) turned[k] = fx[k] * unit_root(static_cast<long long>(s) * k, n, -1);
        EXPECT_LE(rms_distance(real_forward(forward.get(), shifted), turned), 2 * tol * rms(fx))
            << "shift by " << s;
    }
}

TEST(RealProperties, InverseImpulsesLinearityAndRoundTrip) {
    std::mt19937_64 rng(seed() + 2);
    for (int trial = 0; trial < trials(); ++trial) {
        const int n = trial == 0 ? kLargestLength : random_length(rng, kLargestLength, true);
        const int m = n / 2;
        const double tol = tolerance(n, shape_of(m).general_radix);
        SCOPED_TRACE(where(trial, "length " + std::to_string(n)));
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
        ASSERT_NE(inverse, nullptr);

        // A unit impulse in bin b (0 < b < n/2) stands for the bins b and n - b of a real
        // signal: the inverse gives 2 cos(2 pi b t / n). In bin 0 it gives 1 everywhere.
        const int b = m > 1 ? std::uniform_int_distribution<int>(1, m - 1)(rng) : 0;
        cvec bins(m + 1, C{0.0, 0.0});
        bins[b] = C{1.0, 0.0};
        const std::vector<double> wave = real_inverse(inverse.get(), bins);
        double worst = 0.0;
        for (int t = 0; t < n; ++t) {
            const double expected = (b == 0 ? 1.0 : 2.0) * unit_root(static_cast<long long>(b) * t, n, 1).re;
            worst = std::max(worst, std::fabs(wave[t] - expected));
        }
        EXPECT_LE(worst, 4 * tol) << "impulse in bin " << b;

        // Linearity of the inverse on spectra of real signals.
        const cvec u = real_forward(forward.get(), random_real(rng, n));
        const cvec v = real_forward(forward.get(), random_real(rng, n));
        const double a = std::uniform_real_distribution<double>(-2, 2)(rng);
        cvec combined(m + 1);
        for (int k = 0; k <= m; ++k) combined[k] = C{a * u[k].re + v[k].re, a * u[k].im + v[k].im};
        const std::vector<double> iu = real_inverse(inverse.get(), u), iv = real_inverse(inverse.get(), v);
        std::vector<double> sum = real_inverse(inverse.get(), combined);
        double distance = 0.0, scale = 0.0;
        for (int t = 0; t < n; ++t) {
            distance = std::max(distance, std::fabs(sum[t] - (a * iu[t] + iv[t])));
            scale = std::max(scale, std::fabs(a * iu[t]) + std::fabs(iv[t]));
        }
        EXPECT_LE(distance, 4 * tol * scale);

        // Round trip: the inverse of the forward transform is n times the signal.
        const std::vector<double> x = random_real(rng, n);
        const std::vector<double> twice = real_inverse(inverse.get(), real_forward(forward.get(), x));
        double worst_trip = 0.0, largest = 0.0;
        for (int t = 0; t < n; ++t) {
            worst_trip = std::max(worst_trip, std::fabs(twice[t] - n * x[t]));
            largest = std::max(largest, std::fabs(x[t]));
        }
        EXPECT_LE(worst_trip, 2 * tol * n * largest) << "round trip";
    }
}

// ----- multi-dimensional transforms -----------------------------------------------------------

// Random dimensions, one to four of them, at most 2^16 points in all; the last one even when
// asked for (a real transform's).
std::vector<int32_t> random_dimensions(std::mt19937_64 &rng, bool last_even) {
    const int count = std::uniform_int_distribution<int>(1, 4)(rng);
    std::vector<int32_t> dims(count);
    int points = 1;
    if (last_even) {
        dims.back() = random_length(rng, 1 << 10, true);
        points = dims.back();
    }
    for (int i = 0; i < count - (last_even ? 1 : 0); ++i) {
        dims[i] = random_length(rng, std::clamp(kLargestLength / points, 1, 1 << 10), false);
        points *= dims[i];
    }
    return dims;
}

std::string describe(const std::vector<int32_t> &dims) {
    std::string text = "dimensions";
    for (int32_t d : dims) {
        text += ' ';
        text += std::to_string(d);
    }
    return text;
}

// Coordinates of a row-major index.
std::vector<int> coordinates(size_t index, const std::vector<int32_t> &dims) {
    std::vector<int> c(dims.size());
    for (size_t d = dims.size(); d-- > 0;) {
        c[d] = static_cast<int>(index % static_cast<size_t>(dims[d]));
        index /= static_cast<size_t>(dims[d]);
    }
    return c;
}

// The product over the dimensions of w_d^(a_d k_d).
C separable_root(const std::vector<int> &a, const std::vector<int> &k, const std::vector<int32_t> &dims,
                 int sign) {
    long double angle = 0.0L;
    for (size_t d = 0; d < dims.size(); ++d) {
        angle += static_cast<long double>((static_cast<long long>(a[d]) * k[d]) % dims[d]) / dims[d];
    }
    angle = sign * 2.0L * 3.141592653589793238462643383279502884L * (angle - std::floor(angle));
    return C{static_cast<double>(std::cos(angle)), static_cast<double>(std::sin(angle))};
}

double nd_tolerance(const std::vector<int32_t> &dims) {
    double sum = 0.0;
    for (int32_t d : dims) sum += tolerance(d, shape_of(d).general_radix);
    return sum;
}

cvec transform_nd(vorn_fftnd_plan *plan, const cvec &in) {
    cvec out(in.size());
    vorn_fftnd(plan, in.data(), out.data());
    return out;
}

TEST(MultiDimensionalProperties, ComplexLinearityImpulseShiftAndRoundTrip) {
    std::mt19937_64 rng(seed() + 3);
    for (int trial = 0; trial < trials(); ++trial) {
        const std::vector<int32_t> dims = random_dimensions(rng, false);
        const int rank = static_cast<int>(dims.size());
        size_t points = 1;
        for (int32_t d : dims) points *= static_cast<size_t>(d);
        const double tol = nd_tolerance(dims);
        for (const direction &dir : kDirections) {
            SCOPED_TRACE(where(trial, std::string(dir.name) + " " + describe(dims)));
            NdPlanPtr plan(vorn_fftnd_alloc(dims.data(), rank, dir.flag, nullptr, nullptr));
            NdPlanPtr back(vorn_fftnd_alloc(dims.data(), rank, 1 - dir.flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            const cvec x = random_complex(rng, points), y = random_complex(rng, points);
            const C a = random_scalar(rng), b = random_scalar(rng);
            const cvec fx = transform_nd(plan.get(), x), fy = transform_nd(plan.get(), y);

            cvec combined(points), expected(points);
            for (size_t i = 0; i < points; ++i) {
                combined[i] = a * x[i] + b * y[i];
                expected[i] = a * fx[i] + b * fy[i];
            }
            EXPECT_LE(rms_distance(transform_nd(plan.get(), combined), expected),
                      tol * (magnitude(a) * rms(fx) + magnitude(b) * rms(fy)));

            // Unit impulse at a random position: a product of roots of unity, one per axis.
            const size_t position = std::uniform_int_distribution<size_t>(0, points - 1)(rng);
            cvec impulse(points, C{0.0, 0.0});
            impulse[position] = C{1.0, 0.0};
            const std::vector<int> at = coordinates(position, dims);
            cvec roots(points);
            for (size_t k = 0; k < points; ++k) roots[k] = separable_root(at, coordinates(k, dims), dims, dir.sign);
            EXPECT_LE(rms_distance(transform_nd(plan.get(), impulse), roots), tol)
                << "impulse at " << position;

            // Shift along one axis: the spectrum turns by w_axis^(s k_axis).
            const int axis = std::uniform_int_distribution<int>(0, rank - 1)(rng);
            const int s = std::uniform_int_distribution<int>(0, dims[axis] - 1)(rng);
            size_t stride = 1;
            for (int d = axis + 1; d < rank; ++d) stride *= static_cast<size_t>(dims[d]);
            cvec shifted(points), turned(points);
            for (size_t i = 0; i < points; ++i) {
                const size_t along = (i / stride) % static_cast<size_t>(dims[axis]);
                const size_t moved = (along + s) % static_cast<size_t>(dims[axis]);
                shifted[i + (moved - along) * stride] = x[i];
                turned[i] = fx[i] * unit_root(static_cast<long long>(s) * static_cast<long long>(along),
                                              dims[axis], dir.sign);
            }
            EXPECT_LE(rms_distance(transform_nd(plan.get(), shifted), turned), 2 * tol * rms(fx))
                << "shift by " << s << " along axis " << axis;

            // Round trip, in place this time.
            cvec twice = fx;
            vorn_fftnd(back.get(), twice.data(), twice.data());
            double worst = 0.0, largest = 0.0;
            for (size_t i = 0; i < points; ++i) {
                worst = std::max({worst, std::fabs(twice[i].re - points * x[i].re),
                                  std::fabs(twice[i].im - points * x[i].im)});
                largest = std::max({largest, std::fabs(x[i].re), std::fabs(x[i].im)});
            }
            EXPECT_LE(worst, 2 * tol * points * largest) << "round trip";
        }
    }
}

TEST(MultiDimensionalProperties, RealAgreesWithComplexAndRoundTrips) {
    std::mt19937_64 rng(seed() + 4);
    for (int trial = 0; trial < trials(); ++trial) {
        const std::vector<int32_t> dims = random_dimensions(rng, true);
        const int rank = static_cast<int>(dims.size());
        const int r = dims.back();
        const int bins = r / 2 + 1;
        size_t points = 1;
        for (int32_t d : dims) points *= static_cast<size_t>(d);
        const size_t rows = points / static_cast<size_t>(r);
        const double tol = nd_tolerance(dims);
        SCOPED_TRACE(where(trial, describe(dims)));
        NdRealPlanPtr forward(vorn_fftndr_alloc(dims.data(), rank, 0, nullptr, nullptr));
        NdRealPlanPtr inverse(vorn_fftndr_alloc(dims.data(), rank, 1, nullptr, nullptr));
        NdPlanPtr complex_plan(vorn_fftnd_alloc(dims.data(), rank, 0, nullptr, nullptr));
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(inverse, nullptr);

        const std::vector<double> x = random_real(rng, points);
        cvec fx(rows * bins);
        vorn_fftndr(forward.get(), x.data(), fx.data());

        // Bins 0 to r/2 of the last axis of the complex transform of the same samples.
        const cvec full = transform_nd(complex_plan.get(), as_complex(x));
        cvec kept(rows * bins);
        for (size_t i = 0; i < rows; ++i) {
            for (int k = 0; k < bins; ++k) kept[i * bins + k] = full[i * r + k];
        }
        EXPECT_LE(rms_distance(fx, kept), tol * rms(kept));

        // Unit impulse at a random position.
        const size_t position = std::uniform_int_distribution<size_t>(0, points - 1)(rng);
        std::vector<double> impulse(points, 0.0);
        impulse[position] = 1.0;
        cvec spectrum(rows * bins);
        vorn_fftndr(forward.get(), impulse.data(), spectrum.data());
        const std::vector<int> at = coordinates(position, dims);
        cvec roots(rows * bins);
        for (size_t i = 0; i < rows; ++i) {
            for (int k = 0; k < bins; ++k) {
                roots[i * bins + k] = separable_root(at, coordinates(i * r + k, dims), dims, -1);
            }
        }
        EXPECT_LE(rms_distance(spectrum, roots), tol) << "impulse at " << position;

        // Round trip, the real and complex sides sharing one array.
        cvec shared(rows * bins);
        double *samples = reinterpret_cast<double *>(shared.data());
        std::copy(x.begin(), x.end(), samples);
        vorn_fftndr(forward.get(), samples, shared.data());
        vorn_fftndri(inverse.get(), shared.data(), samples);
        double worst = 0.0, largest = 0.0;
        for (size_t i = 0; i < points; ++i) {
            worst = std::max(worst, std::fabs(samples[i] - points * x[i]));
            largest = std::max(largest, std::fabs(x[i]));
        }
        EXPECT_LE(worst, 2 * tol * points * largest) << "round trip";
    }
}

}  // namespace
