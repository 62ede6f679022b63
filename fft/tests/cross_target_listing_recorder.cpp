// Writes the cross-target listing to standard output: one line per case of
// cross_target_listing.cpp, the case's name and the hash of its output bytes.
//
// Built for Linux x86_64 only, where the listing is recorded. Re-record only when the output of
// a transform changes on purpose (and say so in the changelog):
//   cmake --build --preset default --target vornfft_cross_target_listing_recorder
//   build/default/fft/tests/vornfft_cross_target_listing_recorder > fft/tests/cross_target_listing.txt
#include <cstdio>
#include <cstdlib>

#include "cross_target_listing.h"

int main() {
    for (const cross_target::ListingCase &listing_case : cross_target::listing_cases()) {
        std::printf("%s\n", cross_target::listing_line(listing_case).c_str());
    }
    return std::fflush(stdout) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
