// The same call with the same input gives the same output bytes on every target: each target
// builds its own plans, transforms fixed inputs and compares the hashes of the outputs with the
// listing recorded on Linux x86_64 (cross_target_listing.txt, built into this program). The cases
// are in cross_target_listing.cpp: every complex length 1 to 2048 and every even real length 2 to
// 2048, both directions, large lengths, multi-dimensional shapes, and one call each in place,
// with an input stride and through the plan cache.
//
// A failure lists every line that differs, the line computed here next to the recorded one.
// Re-record the listing, on Linux x86_64 only and only when an output changes on purpose:
//   cmake --build --preset default --target vornfft_cross_target_listing_recorder
//   build/default/fft/tests/vornfft_cross_target_listing_recorder > fft/tests/cross_target_listing.txt
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cross_target_listing.h"

namespace {

using cross_target::Group;
using cross_target::ListingCase;

// The listing as string literals, one per line (written by CMake from cross_target_listing.txt).
const char *const kRecordedLines[] = {
#include "cross_target_recorded_listing.inc"
};

// Under qemu, whose floating point is emulated in software, the complex transforms of more than
// 1024 points with a prime factor above 32 are left out: they take nine tenths of the time there.
#if defined(VORNFFT_UNDER_QEMU)
constexpr bool kUnderQemu = true;
#else
constexpr bool kUnderQemu = false;
#endif

// A line without its last word, the hash.
std::string name_of(const std::string &line) { return line.substr(0, line.rfind(' ')); }

// Names in `names` that `others` lacks, one per line.
std::string missing_from(const std::vector<std::string> &names,
                         const std::vector<std::string> &others) {
    const std::set<std::string> other_set(others.begin(), others.end());
    std::string report;
    for (const std::string &name : names) {
        if (other_set.count(name) == 0) report += "    " + name + "\n";
    }
    return report;
}

TEST(CrossTargetListing, RecordingHoldsEveryCaseInOrder) {
    std::vector<std::string> names;
    for (const ListingCase &listing_case : cross_target::listing_cases()) {
        names.push_back(listing_case.name);
    }
    std::vector<std::string> recorded_names;
    for (const char *line : kRecordedLines) recorded_names.push_back(name_of(line));
    EXPECT_TRUE(names == recorded_names)
        << "the cases and the recorded listing disagree (" << names.size() << " cases, "
        << recorded_names.size() << " recorded lines): re-record it (see cross_target_test.cpp)\n"
        << "  cases not recorded:\n" << missing_from(names, recorded_names)
        << "  recorded lines of no case:\n" << missing_from(recorded_names, names);
}

}  // namespace

namespace cross_target {
// Names the group in the messages of a failing test.
void PrintTo(Group group, std::ostream *out) { *out << group_title(group); }
}  // namespace cross_target

namespace {

class CrossTargetListing : public ::testing::TestWithParam<Group> {};

TEST_P(CrossTargetListing, OutputsHashAsRecordedOnLinuxX86_64) {
    std::map<std::string, std::string> recorded;
    for (const char *line : kRecordedLines) recorded[name_of(line)] = line;

    int cases = 0;
    int skipped = 0;
    int differing = 0;
    std::string report;
    for (const ListingCase &listing_case : cross_target::listing_cases()) {
        if (listing_case.group != GetParam()) continue;
        if (kUnderQemu && listing_case.slow_when_emulated) {
            ++skipped;
            continue;
        }
        ++cases;
        const std::string line = cross_target::listing_line(listing_case);
        const auto found = recorded.find(listing_case.name);
        const std::string expected = found != recorded.end() ? found->second : "(no such line)";
        if (line != expected) {
            ++differing;
            report += "  computed: " + line + "\n  recorded: " + expected + "\n";
        }
    }
    if (skipped > 0) {
        std::printf("%d slow cases skipped under qemu; %d computed\n", skipped, cases);
    }
    EXPECT_EQ(differing, 0) << differing << " of " << cases
                            << " outputs differ from the listing recorded on Linux x86_64:\n"
                            << report;
}

INSTANTIATE_TEST_SUITE_P(EveryGroup, CrossTargetListing,
                         ::testing::Values(Group::complex_lengths, Group::real_lengths,
                                           Group::large_lengths, Group::multi_dimensional,
                                           Group::call_variants),
                         [](const ::testing::TestParamInfo<Group> &info) {
                             return std::string(cross_target::group_title(info.param));
                         });

}  // namespace
