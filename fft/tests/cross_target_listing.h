// The cases of the cross-target listing. Each case builds its plan with the library, transforms
// fixed inputs (fixed_inputs.h, seeded by the case's name) and hashes the output bytes; its line
// in the listing is its name and that hash, for example "complex 1024 forward 0123456789abcdef".
// Shared by cross_target_test.cpp and the program that records the listing.
#ifndef VORNFFT_TESTS_CROSS_TARGET_LISTING_H
#define VORNFFT_TESTS_CROSS_TARGET_LISTING_H

#include <functional>
#include <string>
#include <vector>

#include "fixed_inputs.h"

namespace cross_target {

enum class Group {
    complex_lengths,    // every complex length 1 to 2048, forward and inverse
    real_lengths,       // every even real length 2 to 2048, forward and inverse
    large_lengths,      // complex 3^10, 2^16, 100000 and 2^20; real 2^20
    multi_dimensional,  // complex and real shapes of two to four dimensions
    call_variants,      // in place, with an input stride, and through the plan cache
};

const char *group_title(Group group);

struct ListingCase {
    Group group;
    std::string name;  // the line without its hash, such as "complex 1024 forward"
    // A complex transform of more than 1024 points with a prime factor above 32, whose
    // general-radix stage costs the square of that factor per point: slow under emulation.
    bool slow_when_emulated;
    // Builds the plan, transforms values drawn from `inputs` and returns the hash of the output
    // as 16 lowercase hex digits ("no-plan" when the library built no plan).
    std::function<std::string(FixedInputs &inputs)> result;
};

// Every case, in the order of the listing. Making the list computes nothing.
std::vector<ListingCase> listing_cases();

// Runs the case: its name, a space, and its result.
std::string listing_line(const ListingCase &listing_case);

}  // namespace cross_target

#endif
