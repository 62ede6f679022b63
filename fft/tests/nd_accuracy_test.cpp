// Accuracy of the multi-dimensional transforms against FFTW, used only as an independent oracle:
// relative RMS error of the library's output against FFTW's for the same input and direction.
#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace {

using C = vorn_fft_complex;
using Dims = std::vector<int>;
constexpr double kLimit = 1e-12;

// Both arrays are read as plain doubles, so complex data passes twice its point count. The element
// count cancels in the ratio, which is why nothing divides by it: got {3, 4} against want {3, 5}
// gives sqrt(1 / 34), about 0.17.
double relative_rms(const double *got, const double *want, size_t count) {
    double err = 0, ref = 0;
    for (size_t i = 0; i < count; ++i) {
        err += (got[i] - want[i]) * (got[i] - want[i]);
        ref += want[i] * want[i];
    }
    // An all-zero reference would divide by zero, so the absolute error is returned instead.
    return ref == 0 ? std::sqrt(err) : std::sqrt(err / ref);
}

// Multiplies only the first count lengths, so the real test can leave the last dimension out. An
// empty product is 1, and the cast keeps the multiplication out of int.
size_t product(const Dims &dims, size_t count) {
    size_t p = 1;
    for (size_t i = 0; i < count; ++i) p *= static_cast<size_t>(dims[i]);
    return p;
}

std::string describe(const Dims &dims) {
    std::string s = "(";
    for (size_t i = 0; i < dims.size(); ++i) s += (i ? ", " : "") + std::to_string(dims[i]);
    return s + ")";
}

// Owns one FFTW plan and destroys it when the enclosing block ends. A copy would destroy the same
// plan twice, so it is only ever built in place.
struct FftwPlan {
    fftw_plan plan;
    ~FftwPlan() { fftw_destroy_plan(plan); }
};

// The stated dimension sets (one dimension, zero dimensions, a length of 1) and larger ones.
const std::vector<Dims> kComplexSets = {
    {2, 3, 4}, {3, 4}, {2, 8}, {5, 2}, {2, 3, 6}, {12}, {}, {1}, {4, 1, 6},
    {13, 7, 11}, {64, 64, 64}, {512, 512}, {48, 60, 2},
};
// The last length is even in each set and no set is empty, because the real test reads dims.back()
// and halves it.
const std::vector<Dims> kRealSets = {
    {2, 3, 4}, {3, 4}, {2, 8}, {5, 2}, {2, 3, 6}, {12}, {2}, {1, 6}, {4, 1, 6},
    {13, 7, 22}, {64, 64, 64}, {512, 512}, {48, 60, 2},
};

TEST(NdAccuracy, ComplexTransformsAgreeWithFftw) {
    for (const Dims &dims : kComplexSets) {
        // The empty set gives one point, so the buffers below are never empty and taking the
        // address of element 0 is valid.
        const size_t points = product(dims, dims.size());
        for (int flag : {0, 1}) {
            std::unique_ptr<vorn_fftnd_plan, FreeDeleter> plan(vorn_fftnd_alloc(
                dims.data(), static_cast<int32_t>(dims.size()), flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr) << describe(dims);
            const auto input = random_samples(points, static_cast<unsigned>(points) + flag);
            // vorn_fft_complex and fftw_complex are both two doubles, re then im.
            std::vector<fftw_complex> oracle_in(points), want(points);
            std::memcpy(oracle_in.data(), input.data(), points * sizeof(C));
            {
                // FFTW_ESTIMATE plans without running trial transforms, which would overwrite the
                // input already copied into oracle_in.
                FftwPlan oracle{fftw_plan_dft(static_cast<int>(dims.size()), dims.data(),
                                              oracle_in.data(), want.data(),
                                              flag ? FFTW_BACKWARD : FFTW_FORWARD, FFTW_ESTIMATE)};
                fftw_execute(oracle.plan);
            }
            std::vector<C> out(points);
            vorn_fftnd(plan.get(), input.data(), out.data());
            // Neither side scales its result, so the outputs compare directly as 2 * points
            // doubles.
            const double e = relative_rms(&out[0].re, &want[0][0], 2 * points);
            EXPECT_LT(e, kLimit) << describe(dims) << " flag " << flag;
            std::printf("complex %s %s: relative RMS error %.3g\n", describe(dims).c_str(),
                        flag ? "inverse" : "forward", e);
        }
    }
}

TEST(NdAccuracy, RealTransformsAgreeWithFftw) {
    for (const Dims &dims : kRealSets) {
        const int rank = static_cast<int>(dims.size());
        const size_t outer = product(dims, dims.size() - 1);
        // Each row of R reals becomes R / 2 + 1 bins: (13, 7, 22) has 91 rows, hence 2002 reals
        // and 1092 bins.
        const size_t reals = outer * dims.back(), bins = outer * (dims.back() / 2 + 1);
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> forward(
            vorn_fftndr_alloc(dims.data(), rank, 0, nullptr, nullptr));
        std::unique_ptr<vorn_fftndr_plan, FreeDeleter> inverse(
            vorn_fftndr_alloc(dims.data(), rank, 1, nullptr, nullptr));
        ASSERT_NE(forward, nullptr) << describe(dims);
        ASSERT_NE(inverse, nullptr) << describe(dims);

        auto time = random_reals(reals, static_cast<unsigned>(reals));
        std::vector<fftw_complex> want(bins);
        {
            // An out-of-place r2c transform preserves its input, so the same time array can go to
            // the library afterwards.
            FftwPlan oracle{fftw_plan_dft_r2c(rank, dims.data(), time.data(), want.data(),
                                              FFTW_ESTIMATE)};
            fftw_execute(oracle.plan);
        }
        std::vector<C> freq(bins);
        vorn_fftndr(forward.get(), time.data(), freq.data());
        const double ef = relative_rms(&freq[0].re, &want[0][0], 2 * bins);
        EXPECT_LT(ef, kLimit) << "forward " << describe(dims);

        // The inverse of a consistent half spectrum (FFTW's own forward result) against
        // FFTW's c2r, which overwrites its input: it gets a copy.
        std::vector<C> spectrum(bins);
        // This copy has to be taken before the c2r plan runs on want, and the forward comparison
        // above has to be finished by then too.
        std::memcpy(spectrum.data(), want.data(), bins * sizeof(C));
        std::vector<double> want_time(reals), got_time(reals);
        {
            // The lengths passed are those of the real array, not of the half spectrum, so the
            // last one is R and not R / 2 + 1.
            FftwPlan oracle{fftw_plan_dft_c2r(rank, dims.data(), want.data(), want_time.data(),
                                              FFTW_ESTIMATE)};
            fftw_execute(oracle.plan);
        }
        vorn_fftndri(inverse.get(), spectrum.data(), got_time.data());
        const double ei = relative_rms(got_time.data(), want_time.data(), reals);
        EXPECT_LT(ei, kLimit) << "inverse " << describe(dims);
        std::printf("real %s: relative RMS error forward %.3g, inverse %.3g\n",
                    describe(dims).c_str(), ef, ei);
    }
}

}  // namespace
