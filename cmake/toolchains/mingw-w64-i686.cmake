# Cross build for Windows x86 (32-bit) with Debian's mingw-w64 compilers (see
# mingw-w64-common.cmake). The test programs load the runtime DLLs libstdc++-6, libgcc_s_dw2-1
# and libwinpthread-1, and run under 32-bit Wine in a 32-bit prefix of their own.
#
#   cmake -S . -B build-windows32 --toolchain cmake/toolchains/mingw-w64-i686.cmake
#
# Floating point: GCC computes doubles on the x87 unit by default on 32-bit x86, in 80-bit
# registers, so a product or sum would be rounded to double only when it is stored, or twice.
# The whole target computes with SSE2 instead (-msse2 -mfpmath=sse): every double operation
# is rounded to double on its own, as on x86_64, and the FFT's results are the same bits.

set(CMAKE_SYSTEM_PROCESSOR i686)
set(_vq_triple i686-w64-mingw32)
set(_vq_dll_names libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
set(_vq_wine_arch win32)
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
