// The transform of a given complex plan yields the same bytes on every target.
//
// The C library's cos and sin may differ by an ulp between platforms, so a plan built here may
// differ from one built on Linux x86_64. The transform itself must not: cross_target_cases.inc
// carries plans, inputs and outputs made on Linux x86_64 (by cross_target_data_generator.cpp),
// and each target must reproduce every output byte from those plan and input bytes, out of
// place, in place and with an input stride.

#include "vornfft.h"

#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct CrossTargetCase {
    int32_t length;
    int32_t inverse_flag;
    const char *plan_hex;
    const char *input_hex;
    const char *output_hex;
};

const CrossTargetCase kCases[] = {
#include "cross_target_cases.inc"
};

std::vector<unsigned char> from_hex(const char *hex) {
    auto nibble = [](char c) -> unsigned {
        return c <= '9' ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(c - 'a' + 10);
    };
    std::vector<unsigned char> bytes(std::strlen(hex) / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<unsigned char>(nibble(hex[2 * i]) << 4 | nibble(hex[2 * i + 1]));
    }
    return bytes;
}

// Complex samples made from raw bytes (the storage also keeps a plan aligned for doubles).
std::vector<vorn_fft_complex> samples_from(const std::vector<unsigned char> &bytes) {
    std::vector<vorn_fft_complex> samples((bytes.size() + sizeof(vorn_fft_complex) - 1) /
                                          sizeof(vorn_fft_complex));
    std::memcpy(samples.data(), bytes.data(), bytes.size());
    return samples;
}

std::string hex_of(const vorn_fft_complex &c) {
    uint64_t re, im;
    std::memcpy(&re, &c.re, sizeof re);
    std::memcpy(&im, &c.im, sizeof im);
    char text[64];
    std::snprintf(text, sizeof text, "(%016" PRIx64 ", %016" PRIx64 ")", re, im);
    return text;
}

// Empty when the two arrays hold the same bytes; otherwise names the first bin that differs.
std::string first_difference(const std::vector<vorn_fft_complex> &actual,
                             const std::vector<vorn_fft_complex> &expected) {
    for (std::size_t k = 0; k < expected.size(); ++k) {
        if (std::memcmp(&actual[k], &expected[k], sizeof(vorn_fft_complex)) != 0) {
            return "bin " + std::to_string(k) + ": got " + hex_of(actual[k]) + ", want " +
                   hex_of(expected[k]);
        }
    }
    return {};
}

class CrossTarget : public ::testing::TestWithParam<CrossTargetCase> {
  protected:
    void SetUp() override {
        const CrossTargetCase &c = GetParam();
        n_ = static_cast<std::size_t>(c.length);
        plan_storage_ = samples_from(from_hex(c.plan_hex));
        input_ = samples_from(from_hex(c.input_hex));
        expected_ = samples_from(from_hex(c.output_hex));
        ASSERT_EQ(input_.size(), n_);
        ASSERT_EQ(expected_.size(), n_);
        ASSERT_EQ(plan()->length, c.length);
        ASSERT_EQ(plan()->inverse_flag, c.inverse_flag);
    }

    const vorn_fft_plan *plan() const {
        return reinterpret_cast<const vorn_fft_plan *>(plan_storage_.data());
    }

    std::size_t n_ = 0;
    std::vector<vorn_fft_complex> plan_storage_, input_, expected_;
};

TEST_P(CrossTarget, OutOfPlaceGivesTheRecordedBytes) {
    std::vector<vorn_fft_complex> out(n_);
    vorn_fft(plan(), input_.data(), out.data());
    EXPECT_EQ(first_difference(out, expected_), "");
}

TEST_P(CrossTarget, InPlaceGivesTheRecordedBytes) {
    std::vector<vorn_fft_complex> data = input_;
    vorn_fft(plan(), data.data(), data.data());
    EXPECT_EQ(first_difference(data, expected_), "");
}

TEST_P(CrossTarget, StridedInputGivesTheRecordedBytes) {
    constexpr int32_t kStride = 3;
    std::vector<vorn_fft_complex> strided(n_ * kStride, vorn_fft_complex{-7.0, 7.0});
    for (std::size_t i = 0; i < n_; ++i) strided[i * kStride] = input_[i];
    std::vector<vorn_fft_complex> out(n_);
    vorn_fft_stride(plan(), strided.data(), out.data(), kStride);
    EXPECT_EQ(first_difference(out, expected_), "");
}

INSTANTIATE_TEST_SUITE_P(RecordedOnX86_64, CrossTarget, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CrossTargetCase> &info) {
                             return "length" + std::to_string(info.param.length) +
                                    (info.param.inverse_flag != 0 ? "_inverse" : "_forward");
                         });

}  // namespace
