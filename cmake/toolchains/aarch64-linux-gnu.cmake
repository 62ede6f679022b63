# Cross build for 64-bit ARM Linux (AArch64, little-endian) with Debian's cross compiler; tests
# run under qemu-aarch64 (see linux-cross-common.cmake).
#
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
#
# GCC for AArch64 contracts a product followed by a sum into one fused instruction whenever it
# may; the FFT library turns that off for its own sources (vq_exact_fp), and its tests check
# the built library for fused instructions.

set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(_vq_triple aarch64-linux-gnu)
set(_vq_qemu qemu-aarch64)
include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
