// Complex plans: stage lists, twiddle tables and the sizing protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "test_support.h"
#include "vornfft.h"

namespace {

using Stages = std::vector<std::pair<int, int>>;

// Walks the stages from the outermost inwards. A sub_length of 1 marks the last filled stage,
// which is added before the loop ends, so no unwritten entry is read; VORN_FFT_MAX_STAGES bounds
// the walk if no such stage turns up.
Stages stage_list(const vorn_fft_plan *plan) {
    Stages list;
    for (int i = 0; i < VORN_FFT_MAX_STAGES; ++i) {
        list.emplace_back(plan->stages[i].radix, plan->stages[i].sub_length);
        if (plan->stages[i].sub_length == 1) break;
    }
    return list;
}

// Two plans are the same when their defined contents are: the stage entries after the last filled
// one are never written and hold whatever the memory held.
bool same_plan(const vorn_fft_plan *a, const vorn_fft_plan *b) {
    // The order matters: equal lengths are established first, so memcmp reads 16 bytes per entry
    // within both tables. Being bytewise, it also tells -0.0 from 0.0.
    return a->length == b->length && a->inverse_flag == b->inverse_flag &&
           stage_list(a) == stage_list(b) &&
           std::memcmp(a->twiddle_table, b->twiddle_table, 16 * static_cast<size_t>(a->length)) == 0;
}

struct StageCase {
    int length;
    Stages stages;
};

// Radix 4 is taken as long as it divides, then 2, then 3, 5 and further odd numbers. For 1000, 4
// leaves 250, which 4 does not divide, so 2 leaves 125 and three fives finish it.
TEST(ComplexPlan, StageListsFollowTheTrialOrder) {
    const std::vector<StageCase> cases = {
        {1, {{1, 1}}},
        {2, {{2, 1}}},
        {4, {{4, 1}}},
        {6, {{2, 3}, {3, 1}}},
        {7, {{7, 1}}},
        {8, {{4, 2}, {2, 1}}},
        {9, {{3, 3}, {3, 1}}},
        {12, {{4, 3}, {3, 1}}},
        {32, {{4, 8}, {4, 2}, {2, 1}}},
        {34, {{2, 17}, {17, 1}}},
        {49, {{7, 7}, {7, 1}}},
        {60, {{4, 15}, {3, 5}, {5, 1}}},
        {100, {{4, 25}, {5, 5}, {5, 1}}},
        {143, {{11, 13}, {13, 1}}},
        {1000, {{4, 250}, {2, 125}, {5, 25}, {5, 5}, {5, 1}}},
        {1024, {{4, 256}, {4, 64}, {4, 16}, {4, 4}, {4, 1}}},
        // A cofactor with no divisor up to the square root of the length becomes the last stage.
        {2 * 1009, {{2, 1009}, {1009, 1}}},
    };
    for (const StageCase &c : cases) {
        PlanPtr plan(vorn_fft_alloc(c.length, 0, nullptr, nullptr));
        ASSERT_NE(plan, nullptr) << c.length;
        EXPECT_EQ(plan->length, c.length);
        EXPECT_EQ(stage_list(plan.get()), c.stages) << "length " << c.length;
    }
}

// Each stage must split exactly what the one before it left, starting from the whole length, so
// the radices multiply back to the length. Length 1 passes with its single stage {1, 1}.
TEST(ComplexPlan, StageListInvariantsHoldForEveryLengthUpTo3000) {
    for (int length = 1; length <= 3000; ++length) {
        PlanPtr plan(vorn_fft_alloc(length, 0, nullptr, nullptr));
        ASSERT_NE(plan, nullptr);
        long long product = 1;
        int previous = length;
        int i = 0;
        for (;; ++i) {
            // Ends the walk with a failure if no stage reaches a sub_length of 1.
            ASSERT_LT(i, 19) << length;
            const vorn_fft_stage s = plan->stages[i];
            // Checked before the divisions below, which a zero radix would break.
            ASSERT_GE(s.radix, 1);
            ASSERT_EQ(s.sub_length, previous / s.radix) << length;
            // The integer division above hides a remainder: 7 split by 2 into 3 would pass it, and
            // fails only here.
            ASSERT_EQ(previous % s.radix, 0) << length;
            product *= s.radix;
            previous = s.sub_length;
            if (s.sub_length == 1) break;
        }
        EXPECT_EQ(product, length);
    }
}

// Entry k is the cosine and sine of the stated phase, each correctly rounded: the expected
// values come from binary128 cosq and sinq rounded once. The sines of the first four phases are
// one ulp off in glibc's (FMA and plain) results; those of length 4 are the ones near 0 and 1.
TEST(ComplexPlan, TwiddleTableIsTheCorrectlyRoundedCosAndSinOfTheStatedPhase) {
    struct Case {
        int length, k;
        double cos, sin;  // of the forward phase; the inverse one has the conjugate
    };
    // The hexadecimal literals give every bit of the expected doubles, with no decimal rounding in
    // between.
    const Case cases[] = {
        {38, 22, -0x1.c24a622e3e9fbp-1, 0x1.e75ec0ded7be5p-2},
        {39, 1, 0x1.f95ea6eb137adp-1, -0x1.4885b5a98c647p-3},
        {40, 33, 0x1.d0e2e2b44ddfep-2, 0x1.c83201d3d2c6dp-1},
        {27, 13, -0x1.fc89bcef44cf4p-1, -0x1.db843e5771747p-4},
        {4, 1, 0x1.1a62633145c07p-54, -0x1p+0},
        {4, 2, -0x1p+0, -0x1.1a62633145c07p-53},
        {4, 3, -0x1.a79394c9e8a0ap-53, 0x1p+0},
    };
    for (const Case &c : cases) {
        // The -3 shows that any nonzero flag, not just 1, selects the inverse phase.
        for (int flag : {0, 1, -3}) {
            PlanPtr plan(vorn_fft_alloc(c.length, flag, nullptr, nullptr));
            ASSERT_NE(plan, nullptr);
            const vorn_fft_complex &entry = plan->twiddle_table[c.k];
            EXPECT_EQ(bits(entry.re), bits(c.cos)) << c.length << " " << c.k << " " << flag;
            // Negating the phase leaves the cosine alone and flips the sine, so one row of the
            // table serves both directions.
            EXPECT_EQ(bits(entry.im), bits(flag == 0 ? c.sin : -c.sin))
                << c.length << " " << c.k << " " << flag;
        }
    }
}

// Compared as bits because -0.0 == 0.0 holds for doubles, which would hide a lost sign in the
// imaginary part.
TEST(ComplexPlan, LengthOneHoldsOneStageAndASignedZeroTwiddle) {
    PlanPtr forward(vorn_fft_alloc(1, 0, nullptr, nullptr));
    PlanPtr inverse(vorn_fft_alloc(1, 1, nullptr, nullptr));
    EXPECT_EQ(stage_list(forward.get()), (Stages{{1, 1}}));
    EXPECT_EQ(bits(forward->twiddle_table[0].re), bits(1.0));
    EXPECT_EQ(bits(forward->twiddle_table[0].im), bits(-0.0));
    EXPECT_EQ(bits(inverse->twiddle_table[0].re), bits(1.0));
    EXPECT_EQ(bits(inverse->twiddle_table[0].im), bits(0.0));
}

// A double cannot hold a quarter turn exactly, so the entries that are zero on paper come out near
// 1e-16 and must not be tidied to 0. The matching ones are so close to 1 or -1 that they round to
// it exactly.
TEST(ComplexPlan, LengthFourTwiddlesStayAsComputed) {
    PlanPtr forward(vorn_fft_alloc(4, 0, nullptr, nullptr));
    PlanPtr inverse(vorn_fft_alloc(4, 1, nullptr, nullptr));
    const vorn_fft_complex *f = forward->twiddle_table;
    const vorn_fft_complex *i = inverse->twiddle_table;
    EXPECT_EQ(bits(f[0].re), bits(1.0));
    EXPECT_EQ(bits(f[0].im), bits(-0.0));
    EXPECT_NEAR(f[1].re, 6.1e-17, 0.1e-17);
    EXPECT_EQ(f[1].im, -1.0);
    EXPECT_EQ(f[2].re, -1.0);
    EXPECT_NEAR(f[2].im, -1.2e-16, 0.1e-16);
    EXPECT_NEAR(f[3].re, -1.8e-16, 0.1e-16);
    EXPECT_EQ(f[3].im, 1.0);
    // The inverse table holds the conjugates, bit for bit, signed zero included.
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(bits(i[k].re), bits(f[k].re)) << k;
        EXPECT_EQ(bits(i[k].im), bits(-f[k].im)) << k;
    }
}

// A flag of 2 is kept as 2 rather than reduced to 1, yet yields the same table as 1.
TEST(ComplexPlan, InverseFlagIsStoredAsGiven) {
    PlanPtr plan(vorn_fft_alloc(8, 2, nullptr, nullptr));
    EXPECT_EQ(plan->inverse_flag, 2);
    PlanPtr reference(vorn_fft_alloc(8, 1, nullptr, nullptr));
    EXPECT_TRUE(same_bits(plan->twiddle_table, reference->twiddle_table, 8));
}

// The sizing protocol, with a sentinel that shows whether the byte count was written.
class SizingProtocol : public ::testing::Test {
protected:
    static constexpr uint32_t kUntouched = 0xDEADBEEFu;
};

TEST_F(SizingProtocol, SizeQueryReportsTheMemoryNeed) {
    // All three needs are 264 bytes plus 16 per point: 264 + 16 * 1024 = 16648. The last length is
    // the largest whose need fits in 32 bits, as 16 bytes more would pass 4294967295.
    for (auto [length, need] : std::vector<std::pair<int, uint32_t>>{
             {1024, 16648u}, {1, 280u}, {268435439, 4294967288u}}) {
        uint32_t count = 0;
        EXPECT_EQ(vorn_fft_alloc(length, 0, nullptr, &count), nullptr);
        EXPECT_EQ(count, need) << length;
    }
}

TEST_F(SizingProtocol, ExactBufferReceivesThePlan) {
    // Doubles rather than bytes, so that the storage is aligned for the plan's double values; 2081
    // of them make 16648 bytes.
    std::vector<double> storage(16648 / 8);
    uint32_t count = 16648;
    // Held by a plain pointer because the plan lives inside storage, which releases it; a PlanPtr
    // would try to release it again.
    vorn_fft_plan *plan = vorn_fft_alloc(1024, 0, storage.data(), &count);
    EXPECT_EQ(static_cast<void *>(plan), storage.data());
    EXPECT_EQ(count, 16648u);
    PlanPtr own(vorn_fft_alloc(1024, 0, nullptr, nullptr));
    EXPECT_TRUE(same_plan(plan, own.get()));
}

TEST_F(SizingProtocol, BufferOneByteShortIsLeftUntouched) {
    std::vector<unsigned char> storage(280, 0xA5);
    // The storage really has 280 bytes and only the count says 279, so a write made despite the
    // short count would land in owned memory and show up against the 0xA5 fill. The count comes
    // back as the size needed.
    uint32_t count = 279;
    EXPECT_EQ(vorn_fft_alloc(1, 0, storage.data(), &count), nullptr);
    EXPECT_EQ(count, 280u);
    EXPECT_EQ(std::vector<unsigned char>(280, 0xA5), storage);
}

TEST_F(SizingProtocol, BufferWithoutByteCountIsIgnored) {
    std::vector<unsigned char> storage(280, 0xA5);
    // Without a count the buffer's size is unknown, so the plan gets memory of its own, which
    // PlanPtr releases.
    PlanPtr plan(vorn_fft_alloc(1, 0, storage.data(), nullptr));
    ASSERT_NE(plan, nullptr);
    EXPECT_NE(static_cast<void *>(plan.get()), storage.data());
    EXPECT_EQ(std::vector<unsigned char>(280, 0xA5), storage);
}

TEST_F(SizingProtocol, UnsupportedLengthsBuildNothingAndLeaveTheCount) {
    std::vector<unsigned char> storage(1024);
    // 268435440 is the first length too large: 264 + 16 * 268435440 = 4294967304, which no longer
    // fits the 32-bit count.
    for (int length : {0, -1, -1024, INT32_MIN, 268435440, INT32_MAX}) {
        uint32_t count = kUntouched;
        EXPECT_EQ(vorn_fft_alloc(length, 0, nullptr, &count), nullptr) << length;
        EXPECT_EQ(count, kUntouched) << length;
        // Set again so that the second call is judged alone. As a size, this value far exceeds any
        // shortage, so the null result must come from the length and not from a buffer that is too
        // small.
        count = kUntouched;
        EXPECT_EQ(vorn_fft_alloc(length, 0, storage.data(), &count), nullptr) << length;
        EXPECT_EQ(count, kUntouched) << length;
        EXPECT_EQ(vorn_fft_alloc(length, 0, nullptr, nullptr), nullptr) << length;
    }
}

// Both plans are alive across the two cleanup calls and must still be readable and equal
// afterwards.
TEST(ComplexPlan, CleanupChangesNothing) {
    PlanPtr plan(vorn_fft_alloc(12, 0, nullptr, nullptr));
    PlanPtr copy(vorn_fft_alloc(12, 0, nullptr, nullptr));
    vorn_fft_cleanup();
    vorn_fft_cleanup();
    EXPECT_TRUE(same_plan(plan.get(), copy.get()));
}

}  // namespace
