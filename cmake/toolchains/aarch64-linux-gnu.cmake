# Cross build for 64-bit ARM Linux (AArch64, little-endian) with Debian's cross compiler.
# Test executables run under qemu-user: CTest prefixes every test command with
# CMAKE_CROSSCOMPILING_EMULATOR, and qemu finds the AArch64 C and C++ runtimes under
# /usr/aarch64-linux-gnu.
#
#   cmake -S . -B build-aarch64 --toolchain cmake/toolchains/aarch64-linux-gnu.cmake
#
# GCC for AArch64 contracts a product followed by a sum into one fused instruction whenever it
# may; the FFT library turns that off for its own sources (vq_exact_fp), and its tests check
# the built library for fused instructions.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(_vq_triple aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${_vq_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_vq_triple}-g++)
set(CMAKE_AR ${_vq_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_vq_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_NM ${_vq_triple}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_vq_triple}-objdump CACHE FILEPATH "")
set(CMAKE_READELF ${_vq_triple}-readelf CACHE FILEPATH "")
set(VQ_CXXFILT ${_vq_triple}-c++filt CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${_vq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must describe libraries of the target, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/aarch64-linux-gnu/lib/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64;-L;/usr/${_vq_triple})
