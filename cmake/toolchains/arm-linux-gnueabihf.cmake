# Cross build for 32-bit ARM Linux (hard-float EABI) with Debian's cross compiler.
# Test executables run under qemu-user: CTest prefixes every test command with
# CMAKE_CROSSCOMPILING_EMULATOR, and qemu finds the ARM C and C++ runtimes under
# /usr/arm-linux-gnueabihf.
#
#   cmake -S . -B build-arm --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(_vq_triple arm-linux-gnueabihf)
set(CMAKE_C_COMPILER ${_vq_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_vq_triple}-g++)
set(CMAKE_AR ${_vq_triple}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${_vq_triple}-ranlib CACHE FILEPATH "")
set(CMAKE_NM ${_vq_triple}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${_vq_triple}-objdump CACHE FILEPATH "")
set(CMAKE_READELF ${_vq_triple}-readelf CACHE FILEPATH "")
set(VQ_CXXFILT ${_vq_triple}-c++filt CACHE FILEPATH "")

# Unwind tables for every function. On ARM the compiler marks a function that cannot throw as
# "cannot unwind" unless asked for tables, and a stack walk (the stack-trace library's capture)
# stops at the first such frame.
set(CMAKE_C_FLAGS_INIT "-funwind-tables")
set(CMAKE_CXX_FLAGS_INIT "-funwind-tables")

set(CMAKE_FIND_ROOT_PATH /usr/${_vq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must describe libraries of the target, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/arm-linux-gnueabihf/pkgconfig:/usr/arm-linux-gnueabihf/lib/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm;-L;/usr/${_vq_triple})
