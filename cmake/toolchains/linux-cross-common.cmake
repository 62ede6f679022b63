# The parts of a Linux cross build that do not depend on the processor, included by the
# toolchain file of each ARM Linux target after it has set:
#   _vq_triple  the compiler triple (arm-linux-gnueabihf, aarch64-linux-gnu)
#   _vq_qemu    the qemu-user program that runs the target's programs (qemu-arm, qemu-aarch64)
# Compilers and binutils are Debian's cross packages. Test executables run under qemu-user:
# CTest prefixes every test command with CMAKE_CROSSCOMPILING_EMULATOR, and qemu finds the
# target's C and C++ runtimes under /usr/<triple>.

set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${_vq_triple}-gcc)
set(CMAKE_CXX_COMPILER ${_vq_triple}-g++)
include("${CMAKE_CURRENT_LIST_DIR}/cross-binutils.cmake")

# pkg-config must describe libraries of the target, never the host's.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${_vq_triple}/pkgconfig:/usr/${_vq_triple}/lib/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

set(CMAKE_CROSSCOMPILING_EMULATOR ${_vq_qemu};-L;/usr/${_vq_triple})
