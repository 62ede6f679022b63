// Sample arithmetic shared by the kernels. Every product and every sum is its own rounded double
// operation (the sources are compiled without contraction into fused multiply-adds).
#ifndef VORNFFT_COMPLEX_MATH_H
#define VORNFFT_COMPLEX_MATH_H

#include "vornfft.h"

namespace vornfft {

// a * b = (a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re)
inline vorn_fft_complex cmul(vorn_fft_complex a, vorn_fft_complex b) {
    return vorn_fft_complex{a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}
inline vorn_fft_complex cadd(vorn_fft_complex a, vorn_fft_complex b) {
    return vorn_fft_complex{a.re + b.re, a.im + b.im};
}
inline vorn_fft_complex csub(vorn_fft_complex a, vorn_fft_complex b) {
    return vorn_fft_complex{a.re - b.re, a.im - b.im};
}

}  // namespace vornfft

#endif
