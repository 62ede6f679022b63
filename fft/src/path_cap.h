// The cap a user may put on the kernel path: the environment variable VORNFFT_MAX_ISA.
//
// Every path gives the same output bytes, so the cap changes speed only: it lets a user measure
// a narrower path on a wider processor, or keep 512-bit code off processors that lower their
// clock for it. Paths are ranked by the width of their registers (plain 64 bits, SSE2 and NEON
// 128, AVX2 256, AVX-512 512), and the capped choice is the widest path the processor has whose
// width is not above the cap's: on 64-bit ARM a cap of "sse2" or wider keeps NEON, and on x86 a
// cap of "neon" means SSE2.
#ifndef VORNFFT_PATH_CAP_H
#define VORNFFT_PATH_CAP_H

#include "kernel_paths.h"

namespace vornfft {

// The register width, in bits, of a value of VORNFFT_MAX_ISA: "plain" 64, "sse2" and "neon" 128,
// "avx2" 256, "avx512" 512, in any mix of cases. Anything else (null, empty, unknown words,
// surrounding spaces) is no cap: 0.
int path_cap_width(const char *text);

// The register width of a path.
int kernel_path_width(kernel_path path);

// The widest of the paths for which available(path) holds that is not wider than cap_width
// (0: no cap). The plain path is always available, so there is always an answer.
template <typename Available>
kernel_path widest_path_within(int cap_width, Available available) {
    constexpr kernel_path kWidestFirst[] = {kernel_path::avx512, kernel_path::avx2,
                                            kernel_path::sse2, kernel_path::neon};
    for (kernel_path path : kWidestFirst) {
        if ((cap_width == 0 || kernel_path_width(path) <= cap_width) && available(path)) {
            return path;
        }
    }
    return kernel_path::plain;
}

// VORNFFT_MAX_ISA as the process's environment holds it now, as a width (see path_cap_width).
int path_cap_width_from_environment();

}  // namespace vornfft

#endif
