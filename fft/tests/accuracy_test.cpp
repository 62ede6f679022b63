// Accuracy against FFTW, used here only as an independent oracle: relative RMS error of the
// library's output against FFTW's for the same input and direction.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
// Bounds a ratio rather than an absolute difference, so one value serves every length in both
// tests.
constexpr double kLimit = 1e-12;

// Root of summed squared error over summed squared reference; the 1/n of both means cancels, so n
// never appears in the result. For n = 1, want 3+4i and got 3+4.5i, err is 0.25, ref is 25 and the
// result is 0.1.
double relative_rms(const C *got, const fftw_complex *want, int n) {
    double err = 0, ref = 0;
    for (int i = 0; i < n; ++i) {
        const double dr = got[i].re - want[i][0], di = got[i].im - want[i][1];
        err += dr * dr + di * di;
        ref += want[i][0] * want[i][0] + want[i][1] * want[i][1];
    }
    // An all-zero reference would make the ratio 0/0 or infinite, so the absolute root of the
    // squared error is returned instead.
    return ref == 0 ? std::sqrt(err) : std::sqrt(err / ref);
}

double relative_rms(const double *got, const double *want, int n) {
    double err = 0, ref = 0;
    for (int i = 0; i < n; ++i) {
        err += (got[i] - want[i]) * (got[i] - want[i]);
        ref += want[i] * want[i];
    }
    return ref == 0 ? std::sqrt(err) : std::sqrt(err / ref);
}

// Tracks the worst error of a group of cases and reports it at the end.
class Worst {
public:
    explicit Worst(std::string name) : name_(std::move(name)) {}
    // Reporting happens on destruction, when the test body ends, including an early return from a
    // failed ASSERT.
    ~Worst() {
        std::printf("worst relative RMS error, %s: %.3g (length %d)\n", name_.c_str(), worst_, at_);
        ::testing::Test::RecordProperty("worst_" + name_, std::to_string(worst_));
    }
    // The strict comparison keeps the first length on a tie. A NaN compares false and changes
    // nothing here; the caller's EXPECT_LT is what fails on it.
    void add(double e, int length) {
        if (e > worst_) {
            worst_ = e;
            at_ = length;
        }
    }

private:
    std::string name_;
    double worst_ = 0;
    int at_ = 0;
};

std::vector<int> complex_lengths() {
    std::vector<int> v;
    for (int n = 1; n <= 64; ++n) v.push_back(n);
    for (int n : {97, 257, 1009, 2053}) v.push_back(n);                 // primes
    // Starts at 128 because the first loop already covers the powers up to 64.
    for (int n = 128; n <= 65536; n *= 2) v.push_back(n);              // powers of two
    for (int n : {90, 360, 480, 1000, 2160, 3375, 6561, 15625, 46656, 48000, 60750})
        v.push_back(n);                                                 // 2-3-5 mixes
    for (int n : {77, 91, 143, 343, 1001, 1331, 2197, 4004, 2 * 49 * 13 * 5, 30030})
        v.push_back(n);                                                 // factors 7, 11, 13
    return v;
}

// Owns the plan and destroys it at scope end. A copy would destroy the same plan twice, so keep it
// a local declared after the arrays it points to.
struct FftwPlan {
    fftw_plan plan;
    ~FftwPlan() { fftw_destroy_plan(plan); }
};

TEST(Accuracy, ComplexTransformsAgreeWithFftw) {
    Worst worst_forward("complex forward"), worst_inverse("complex inverse");
    for (int n : complex_lengths()) {
        for (int flag : {0, 1}) {
            PlanPtr plan(vorn_fft_alloc(n, flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            const int stride_max = 3;
            // Sized for the widest stride: with n = 4 and stride 3 the last sample read is index 9
            // of 12.
            const auto input = random_samples(static_cast<size_t>(n) * stride_max, n);
            std::vector<fftw_complex> contiguous(n), want(n);
            for (int stride = 1; stride <= stride_max; ++stride) {
                // FFTW gets the strided samples gathered together, while the library steps through
                // the original array itself.
                for (int i = 0; i < n; ++i) {
                    contiguous[i][0] = input[static_cast<size_t>(i) * stride].re;
                    contiguous[i][1] = input[static_cast<size_t>(i) * stride].im;
                }
                // FFTW_ESTIMATE plans without overwriting the arrays, which matters because the
                // input is filled before planning. FFTW's backward transform is unscaled, so the
                // comparison expects no 1/n from the library either.
                FftwPlan oracle{fftw_plan_dft_1d(n, contiguous.data(), want.data(),
                                                 flag ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE)};
                fftw_execute(oracle.plan);

                std::vector<C> out(n);
                vorn_fft_stride(plan.get(), input.data(), out.data(), stride);
                const double e = relative_rms(out.data(), want.data(), n);
                EXPECT_LT(e, kLimit) << "length " << n << " flag " << flag << " stride " << stride;
                (flag ? worst_inverse : worst_forward).add(e, n);

                // Copies all 3n samples, since a strided call reads beyond the first n; the result
                // occupies only the first n, and those must match the out-of-place output bit for
                // bit.
                std::vector<C> in_place = input;
                vorn_fft_stride(plan.get(), in_place.data(), in_place.data(), stride);
                EXPECT_TRUE(same_bits(in_place.data(), out.data(), n)) << "in place " << n;
            }
        }
    }
}

TEST(Accuracy, RealTransformsAgreeWithFftw) {
    std::vector<int> lengths;
    for (int n = 2; n <= 128; n += 2) lengths.push_back(n);
    // 194, 514 and 2018 are twice the primes 97, 257 and 1009, which gives prime half lengths.
    for (int n : {194, 514, 2018, 1024, 4096, 65536, 1000, 48000, 2 * 1001, 2 * 143 * 7})
        lengths.push_back(n);
    Worst worst_forward("real forward"), worst_inverse("real inverse");
    for (int n : lengths) {
        // A real signal of n samples has m + 1 independent bins: 5 for n = 8. This halving is why
        // the lengths are all even.
        const int m = n / 2;
        RealPlanPtr forward(vorn_fftr_alloc(n, 0, nullptr, nullptr));
        RealPlanPtr inverse(vorn_fftr_alloc(n, 1, nullptr, nullptr));
        ASSERT_NE(forward, nullptr);
        ASSERT_NE(inverse, nullptr);

        auto time = random_reals(n, n);
        std::vector<fftw_complex> want(m + 1);
        {
            FftwPlan oracle{fftw_plan_dft_r2c_1d(n, time.data(), want.data(), FFTW_ESTIMATE)};
            fftw_execute(oracle.plan);
        }
        std::vector<C> freq(m + 1);
        vorn_fftr(forward.get(), time.data(), freq.data());
        const double ef = relative_rms(freq.data(), want.data(), m + 1);
        EXPECT_LT(ef, kLimit) << "forward " << n;
        worst_forward.add(ef, n);

        // The inverse of a Hermitian half spectrum (edge bins real) against FFTW's c2r.
        auto spectrum = random_samples(m + 1, n + 7);
        // Bins 0 and m are their own conjugates in the spectrum of a real signal, so an imaginary
        // part there would describe no real output.
        spectrum[0].im = 0;
        spectrum[m].im = 0;
        // FFTW's multi-dimensional-free c2r may overwrite its input even out of place, so it works
        // on a copy and the library still receives the intact spectrum.
        std::vector<fftw_complex> spectrum_copy(m + 1);
        for (int k = 0; k <= m; ++k) {
            spectrum_copy[k][0] = spectrum[k].re;
            spectrum_copy[k][1] = spectrum[k].im;
        }
        std::vector<double> want_time(n), got_time(n);
        {
            FftwPlan oracle{fftw_plan_dft_c2r_1d(n, spectrum_copy.data(), want_time.data(), FFTW_ESTIMATE)};
            fftw_execute(oracle.plan);
        }
        vorn_fftri(inverse.get(), spectrum.data(), got_time.data());
        const double ei = relative_rms(got_time.data(), want_time.data(), n);
        EXPECT_LT(ei, kLimit) << "inverse " << n;
        worst_inverse.add(ei, n);
    }
}

}  // namespace
