# Cross build for 32-bit ARM Linux (hard-float EABI) with Debian's cross compiler; tests run
# under qemu-arm (see linux-cross-common.cmake).
#
#   cmake -S . -B build-arm --toolchain cmake/toolchains/arm-linux-gnueabihf.cmake

set(CMAKE_SYSTEM_PROCESSOR arm)
set(_vq_triple arm-linux-gnueabihf)
set(_vq_qemu qemu-arm)

# Unwind tables for every function. On ARM the compiler marks a function that cannot throw as
# "cannot unwind" unless asked for tables, and a stack walk (the stack-trace library's capture)
# stops at the first such frame.
set(CMAKE_C_FLAGS_INIT "-funwind-tables")
set(CMAKE_CXX_FLAGS_INIT "-funwind-tables")

include("${CMAKE_CURRENT_LIST_DIR}/linux-cross-common.cmake")
