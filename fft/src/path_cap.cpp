// Reading the kernel-path cap VORNFFT_MAX_ISA (see path_cap.h).
#include "path_cap.h"

#include <stdlib.h>

namespace vornfft {

namespace {

// Whether text is word, ignoring the case of ASCII letters.
bool same_word(const char *text, const char *word) {
    // Only text is folded, so word must be lower case. A shorter text stops here, its terminator
    // differing from the next letter of word.
    for (; *word != '\0'; ++text, ++word) {
        char c = *text;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != *word) return false;
    }
    // Rejects a longer text: "avx2 " matches all of "avx2" but has a space left.
    return *text == '\0';
}

}  // namespace

int path_cap_width(const char *text) {
    if (text == nullptr) return 0;
    struct named_width {
        const char *name;
        int width;
    };
    static constexpr named_width kCaps[] = {
        {"plain", 64}, {"sse2", 128}, {"neon", 128}, {"avx2", 256}, {"avx512", 512}};
    for (const named_width &cap : kCaps) {
        if (same_word(text, cap.name)) return cap.width;
    }
    return 0;
}

int kernel_path_width(kernel_path path) {
    switch (path) {
        case kernel_path::plain: return 64;
        case kernel_path::sse2: return 128;
        case kernel_path::neon: return 128;
        case kernel_path::avx2: return 256;
        case kernel_path::avx512: return 512;
    }
    // Reached only by a value outside the listed paths, which then ranks as the narrowest.
    return 64;
}

// getenv gives null for an unset variable, which becomes 0, no cap. Nothing is cached, so each
// call reads the environment again.
int path_cap_width_from_environment() { return path_cap_width(getenv("VORNFFT_MAX_ISA")); }

}  // namespace vornfft
