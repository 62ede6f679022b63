# Cross build for Windows x86_64 with Debian's mingw-w64 compilers (see mingw-w64-common.cmake).
# The test programs load the runtime DLLs libstdc++-6, libgcc_s_seh-1 and libwinpthread-1.
#
#   cmake -S . -B build-windows --toolchain cmake/toolchains/mingw-w64-x86_64.cmake

set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(_vq_triple x86_64-w64-mingw32)
set(_vq_dll_names libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64-common.cmake")
